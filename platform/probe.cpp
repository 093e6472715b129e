/*
 * Finds display objects by dotted instance path, presses them through the runtime's own hit
 * testing, and writes a subtree out as indented text. findByPath walks down from a starting object
 * by child name, and pathOf walks up to build the same kind of path. pressPath resolves a path
 * below rt.document(), asks pressablePoint for a stage point whose target is the object or lies
 * inside it, and then sends a pointer down and up there. dumpTree recurses through containers and
 * writes one line per object.
 */
#include "platform/probe.h"

#include <sstream>

namespace zx {

// Empty parts, as in "a..b" or a leading dot, are skipped. A step through an object that is not a
// container makes the walk end in null.
DisplayObject* findByPath(DisplayObject* from, const std::string& path) {
    DisplayObject* cur = from;
    std::stringstream ss(path);
    std::string part;
    while (cur && std::getline(ss, part, '.')) {
        if (part.empty()) continue;
        auto* c = dynamic_cast<DisplayObjectContainer*>(cur);
        cur = c ? c->getChildByName(part) : nullptr;
    }
    return cur;
}

std::string pathOf(const DisplayObject* obj) {
    std::string p;
    // The loop stops at an object whose parent has no parent, so the top two levels never appear:
    // root > doc > menu > btn gives "menu.btn".
    for (const DisplayObject* o = obj; o && o->parent() && o->parent()->parent(); o = o->parent())
        p = o->name + (p.empty() ? "" : "." + p);
    return p;
}

namespace {

// True when obj is the target or one of its ancestors, so a press landing on a child counts as a
// press on obj. A null target gives false.
bool within(const DisplayObject* target, const DisplayObject* obj) {
    for (const DisplayObject* t = target; t; t = t->parent())
        if (t == obj) return true;
    return false;
}

// One hidden ancestor is enough to hide the object.
bool visibleChain(const DisplayObject* obj) {
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (!o->visible) return false;
    return true;
}

}  // namespace

bool pressablePoint(Runtime& rt, DisplayObject* obj, double& sx, double& sy) {
    if (!obj || !obj->onStage() || !visibleChain(obj)) return false;
    Rect b = obj->boundsIn(nullptr);
    if (b.empty) return false;
    // The centre first, then a grid across the bounds.
    double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    if (within(rt.targetAt(cx, cy), obj)) {
        sx = cx;
        sy = cy;
        return true;
    }
    // Tries the 11 x 11 interior points at twelfths of the width and height and skips the edges.
    // The first hit wins, scanning each column from top to bottom before moving right.
    const int n = 12;
    for (int i = 1; i < n; ++i)
        for (int j = 1; j < n; ++j) {
            double px = b.x + b.w * i / n, py = b.y + b.h * j / n;
            if (within(rt.targetAt(px, py), obj)) {
                sx = px;
                sy = py;
                return true;
            }
        }
    return false;
}

bool pressPath(Runtime& rt, const std::string& path) {
    DisplayObject* obj = findByPath(rt.document(), path);
    double x, y;
    // A missing path gives a null obj, which pressablePoint refuses, so nothing is pressed.
    if (!pressablePoint(rt, obj, x, y)) return false;
    rt.pointerDown(x, y);
    rt.pointerUp(x, y);
    return true;
}

namespace {

void dump(const DisplayObject* o, int depth, int maxDepth, std::ostringstream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << (o->name.empty() ? "(unnamed)" : o->name);
    if (auto* mc = dynamic_cast<const MovieClip*>(o)) {
        out << " [" << mc->symbolName() << "] frame " << mc->currentFrame() << "/" << mc->totalFrames();
        std::string label = mc->currentLabel();
        if (!label.empty()) out << " \"" << label << "\"";
    } else if (auto* tf = dynamic_cast<const TextField*>(o)) {
        out << " [text] \"" << tf->shownText() << "\"";
    } else if (o->kind() == DisplayObject::Kind::Shape) {
        out << " [shape]";
    }
    if (!o->visible) out << " hidden";
    if (o->alpha != 1) out << " alpha " << numberToString(o->alpha);
    out << "\n";
    // The object at maxDepth gets its own line, but its children are not listed.
    if (depth >= maxDepth) return;
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(o))
        for (const auto& k : c->children())
            if (k->kind() != DisplayObject::Kind::Shape || !k->name.empty()) dump(k.get(), depth + 1, maxDepth, out);
}

}  // namespace

// A null root gives an empty string.
std::string dumpTree(const DisplayObject* from, int maxDepth) {
    std::ostringstream out;
    if (from) dump(from, 0, maxDepth, out);
    return out.str();
}

}  // namespace zx
