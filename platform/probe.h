// Reaching into a running display list from outside: objects by instance
// path, pressing them like a player would, and a readable dump of the tree.
// The headless driver and the tests use these.
#pragma once

#include <string>

#include "platform/runtime.h"

namespace zx {

// "mcMenu.mcMenu.btn3": instance names from `from` down, separated by dots.
// An empty path is `from` itself. Null when any step is missing.
DisplayObject* findByPath(DisplayObject* from, const std::string& path);
// The instance path of an object below the stage's document clip.
std::string pathOf(const DisplayObject* obj);

// A stage point at which a press would reach `obj` (it or something inside
// it is the target). False when the object is hidden, covered or ignores the
// pointer everywhere.
bool pressablePoint(Runtime& rt, DisplayObject* obj, double& sx, double& sy);

// Presses and releases at a pressable point of the object at `path` below
// the document clip. False (and nothing pressed) when it cannot be pressed.
bool pressPath(Runtime& rt, const std::string& path);

// One line per object: indentation, instance name, class, frame and label,
// visibility, and the text of text fields.
std::string dumpTree(const DisplayObject* from, int maxDepth = 64);

}  // namespace zx
