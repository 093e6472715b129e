// Lists longer than their window. A container with a scrollRect window made
// by makeScrollable scrolls its content up and down within it: the runtime
// drags it with the pointer (mouse or touch) and turns it with the mouse
// wheel, and a thin mark at the window's right edge shows which part of the
// content is in view. The content's top is at 0; it scrolls no further than
// its last child's bottom.
#pragma once

#include <memory>

#include "platform/display.h"

namespace zx {

// How far, in stage units, a press may move before it is a scroll instead.
inline constexpr double kScrollSlop = 8;
// How far one notch of the mouse wheel scrolls, in stage units.
inline constexpr double kWheelStep = 48;

// Gives `c` a window of w x h onto the top of its content, a scroll mark, and
// a place among the runtime's scrolling containers.
void makeScrollable(const std::shared_ptr<DisplayObjectContainer>& c, double w, double h);
// How far the content can scroll: its bottom below the window's, or 0.
double scrollRange(const DisplayObjectContainer& c);
// Scrolls by dy (positive: towards the end), kept within [0, scrollRange].
// False when it was already at that end.
bool scrollBy(DisplayObjectContainer& c, double dy);
// Keeps the offset within the content and the mark in step with it, after
// the content grew or shrank. Changes nothing when both are as they were.
void refreshScroll(DisplayObjectContainer& c);

}  // namespace zx
