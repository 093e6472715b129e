/*
 * Geometry and tree operations of the display list. Each object's matrix is built from x, y, scale
 * and rotation, shifted by its scrollRect, and chained up through its parents to reach stage
 * coordinates. The inverse maps stage points, such as the pointer, back into an object, and
 * bounds, sizes and hit tests all go through these matrices. Containers keep their children in
 * shared pointers in drawing order, bottom first. Every insert, move and removal keeps each
 * child's parent_ in step. Removed children are passed to the runtime's retire() when a runtime
 * exists.
 */
#include "platform/display.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace zx {

// ---------------------------------------------------------------- Matrix

Matrix Matrix::operator*(const Matrix& m) const {
    Matrix r;
    // Matrices in column form (a c tx / b d ty), so the translation of m is carried through this
    // one's linear part before tx and ty are added.
    r.a = a * m.a + c * m.b;
    r.b = b * m.a + d * m.b;
    r.c = a * m.c + c * m.d;
    r.d = b * m.c + d * m.d;
    r.tx = a * m.tx + c * m.ty + tx;
    r.ty = b * m.tx + d * m.ty + ty;
    return r;
}

Matrix Matrix::inverted() const {
    double det = a * d - b * c;
    Matrix r;
    // A singular matrix (a zero scale) gets a degenerate inverse that sends every point to (-tx,
    // -ty) instead of dividing by zero.
    if (det == 0) {
        r.a = r.d = 0;
        r.tx = -tx;
        r.ty = -ty;
        return r;
    }
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The inverse translation is the inverted linear part applied to the negated translation.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

void Matrix::apply(double px, double py, double& ox, double& oy) const {
    ox = a * px + c * py + tx;
    oy = b * px + d * py + ty;
}

Rect Matrix::transform(const Rect& r) const {
    Rect out;
    if (r.empty) return out;
    // All four corners are transformed because, under rotation, any of them can be an extreme. A
    // 10 by 10 box turned 45 degrees spans about 14.14.
    const double xs[4] = {r.x, r.x + r.w, r.x, r.x + r.w};
    const double ys[4] = {r.y, r.y, r.y + r.h, r.y + r.h};
    for (int i = 0; i < 4; ++i) {
        double ox, oy;
        apply(xs[i], ys[i], ox, oy);
        out.include(ox, oy);
    }
    return out;
}

double Matrix::scaleFactor() const {
    // The lengths of the transformed unit axes: scale 2 in x and 0.5 in y gives 2.
    return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d));
}

bool ownerMayHear(const DisplayObject* owner) { return owner->onStage(); }

// ---------------------------------------------------------- DisplayObject

Matrix DisplayObject::localMatrix() const {
    // Rotation 90 gives a = 0, b = 1, c = -1, d = 0, which sends (1, 0) to (0, 1): downward on a
    // y-down screen, hence clockwise.
    double r = rotation * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    Matrix m;
    m.a = cs * scaleX;
    m.b = sn * scaleX;
    m.c = -sn * scaleY;
    m.d = cs * scaleY;
    m.tx = x;
    m.ty = y;
    // Shifts the content so the window's corner lands on the origin: an unscaled, unrotated
    // scrollRect at x 50 subtracts 50 from tx.
    if (scrollRect) {
        m.tx -= m.a * scrollRect->x + m.c * scrollRect->y;
        m.ty -= m.b * scrollRect->x + m.d * scrollRect->y;
    }
    return m;
}

Matrix DisplayObject::globalMatrix() const {
    Matrix m = localMatrix();
    // Each ancestor's matrix is put on the left, so the nearest parent applies first.
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

void DisplayObject::globalToLocal(double sx, double sy, double& lx, double& ly) const {
    globalMatrix().inverted().apply(sx, sy, lx, ly);
}

void DisplayObject::localToGlobal(double lx, double ly, double& sx, double& sy) const {
    globalMatrix().apply(lx, ly, sx, sy);
}

Stage* DisplayObject::stage() const {
    const DisplayObject* top = this;
    while (top->parent_) top = top->parent_;
    if (top->kind_ != Kind::Container) return nullptr;
    auto* s = dynamic_cast<const Stage*>(top);
    return const_cast<Stage*>(s);
}

MovieClip* DisplayObject::root() const {
    if (!onStage()) return nullptr;
    Runtime* rt = Runtime::currentOrNull();
    // The document clip comes from the current runtime, not from this object's own ancestors.
    return rt ? rt->document() : nullptr;
}

Rect DisplayObject::boundsIn(const DisplayObject* space) const {
    Rect local = localBounds();
    Rect out;
    if (local.empty) return out;
    Matrix m = globalMatrix();
    // Bounds in the stage's space, then carried into `space` through the inverse of its global
    // matrix.
    if (space) m = space->globalMatrix().inverted() * m;
    return m.transform(local);
}

double DisplayObject::width() const {
    // Without a parent the size is the local bounds times the absolute scale, with rotation left
    // out.
    if (!parent_) {
        Rect l = localBounds();
        return l.w * std::fabs(scaleX);
    }
    return boundsIn(parent_).w;
}

double DisplayObject::height() const {
    if (!parent_) {
        Rect l = localBounds();
        return l.h * std::fabs(scaleY);
    }
    return boundsIn(parent_).h;
}

void DisplayObject::setWidth(double w) {
    Rect l = localBounds();
    // Sets the scale so the local width times scale gives w: local width 50 and w 100 give scaleX
    // 2. Empty or zero-width bounds leave the scale as it is.
    if (l.empty || l.w == 0) return;
    scaleX = w / l.w;
}

void DisplayObject::setHeight(double h) {
    Rect l = localBounds();
    if (l.empty || l.h == 0) return;
    scaleY = h / l.h;
}

double DisplayObject::mouseX() const {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return 0;
    double lx, ly;
    // Both pointer coordinates read 0 when no runtime exists.
    globalToLocal(rt->pointerX(), rt->pointerY(), lx, ly);
    return lx;
}

double DisplayObject::mouseY() const {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return 0;
    double lx, ly;
    globalToLocal(rt->pointerX(), rt->pointerY(), lx, ly);
    return ly;
}

bool DisplayObject::hitTestPoint(double sx, double sy) const {
    if (!visible) return false;
    double lx, ly;
    globalToLocal(sx, sy, lx, ly);
    // The base test uses the bounding box; Shape and containers override it to test their art.
    return localBounds().contains(lx, ly);
}

Value DisplayObject::get(const std::string& key) const {
    auto it = props_.find(key);
    return it == props_.end() ? Value() : it->second;
}

bool DisplayObject::takeTimelineTransform(double nx, double ny, double nsx, double nsy, double nrot, double nalpha) {
    if (scripted_) return false;
    if (hasApplied_) {
        const auto& a = applied_;
        // Any difference from what the timeline last wrote means code moved the object. From then
        // on scripted_ stays set, and this method returns false for good.
        if (a.x != x || a.y != y || a.sx != scaleX || a.sy != scaleY || a.rot != rotation || a.alpha != alpha) {
            scripted_ = true;  // code moved it: the timeline lets go
            return false;
        }
    }
    x = nx;
    y = ny;
    scaleX = nsx;
    scaleY = nsy;
    rotation = nrot;
    alpha = nalpha;
    applied_ = {x, y, scaleX, scaleY, rotation, alpha};
    hasApplied_ = true;
    return true;
}

bool DisplayObject::windowContains(double sx, double sy) const {
    if (!scrollRect) return true;
    double lx, ly;
    globalToLocal(sx, sy, lx, ly);
    return scrollRect->contains(lx, ly);
}

// ----------------------------------------------------------------- Shape

bool Shape::hitTestPoint(double sx, double sy) const {
    if (!visible) return false;
    double lx, ly;
    globalToLocal(sx, sy, lx, ly);
    return graphics.hitTest(lx, ly);
}

// ------------------------------------------------------------- Container

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children can outlive the container through other shared pointers, so their parent pointers
    // are cleared.
    for (auto& c : children_) c->parent_ = nullptr;
}

DisplayObject* DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
    return addChildAt(std::move(child), numChildren());
}

DisplayObject* DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
    if (!child || child.get() == this) return nullptr;
    // Walks up from this container: if the child is one of its ancestors, adding it would close a
    // loop.
    for (const DisplayObject* p = this; p; p = p->parent_)
        if (p == child.get()) return nullptr;  // would make a cycle
    if (child->parent_ == this) {
        // An existing child is only moved. The index is held to the last slot, since the child is
        // erased before it is reinserted: with 3 children, addChild() asks for 3 and gets 2, the
        // top.
        setChildIndex(child.get(), std::min(index, numChildren() - 1));
        return child.get();
    }
    // Detaching from the old parent sets removedFromParent_ and retires it; both are undone by the
    // lines below.
    if (child->parent_) child->parent_->removeChild(child.get());
    index = std::clamp(index, 0, numChildren());
    child->parent_ = this;
    child->removedFromParent_ = false;
    DisplayObject* raw = child.get();
    children_.insert(children_.begin() + index, std::move(child));
    return raw;
}

void DisplayObjectContainer::detach(size_t index) {
    // The copy keeps the child alive after the erase until it reaches retire(); without a runtime,
    // this may be the last owner.
    std::shared_ptr<DisplayObject> child = children_[index];
    children_.erase(children_.begin() + static_cast<long>(index));
    child->parent_ = nullptr;
    child->removedFromParent_ = true;
    if (Runtime* rt = Runtime::currentOrNull()) rt->retire(std::move(child));
}

void DisplayObjectContainer::removeChild(DisplayObject* child) {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            detach(i);
            return;
        }
}

void DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return;
    detach(static_cast<size_t>(index));
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

DisplayObject* DisplayObjectContainer::getChildByName(const std::string& n) const {
    for (const auto& c : children_)
        if (c->name == n) return c.get();
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    int from = getChildIndex(child);
    if (from < 0) return;
    // The index counts positions after the child is taken out, held to the existing slots.
    index = std::clamp(index, 0, numChildren() - 1);
    auto keep = children_[static_cast<size_t>(from)];
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, std::move(keep));
}

bool DisplayObjectContainer::contains(const DisplayObject* d) const {
    for (; d; d = d->parent_)
        if (d == this) return true;
    return false;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::sharedChild(const DisplayObject* child) const {
    for (const auto& c : children_)
        if (c.get() == child) return c;
    return nullptr;
}

MovieClip* DisplayObjectContainer::findMc(const std::string& n) const {
    return dynamic_cast<MovieClip*>(getChildByName(n));
}

TextField* DisplayObjectContainer::findTf(const std::string& n) const {
    return dynamic_cast<TextField*>(getChildByName(n));
}

MovieClip* DisplayObjectContainer::mc(const std::string& n) const {
    MovieClip* m = findMc(n);
    if (!m) {
        // The error names the container, or says "a clip" when it has no name.
        std::string where = name.empty() ? "a clip" : "'" + name + "'";
        throw MissingChild("no clip '" + n + "' in " + where);
    }
    return m;
}

TextField* DisplayObjectContainer::tf(const std::string& n) const {
    TextField* t = findTf(n);
    if (!t) {
        std::string where = name.empty() ? "a clip" : "'" + name + "'";
        throw MissingChild("no text field '" + n + "' in " + where);
    }
    return t;
}

Rect DisplayObjectContainer::localBounds() const {
    if (scrollRect) return *scrollRect;  // the window, whatever its content
    Rect r = graphics.bounds();
    for (const auto& c : children_) {
        Rect cb = c->localBounds();
        // Each child's bounds are carried into this container's space by the child's own local
        // matrix; empty bounds are skipped.
        if (!cb.empty) r.include(c->localMatrix().transform(cb));
    }
    return r;
}

bool DisplayObjectContainer::hitTestPoint(double sx, double sy) const {
    if (!visible) return false;
    // Outside the window nothing takes the press, children included.
    if (!windowContains(sx, sy)) return false;
    // Children are tested first and any hit counts; the container's own art is tested only after
    // them.
    for (const auto& c : children_)
        if (c->hitTestPoint(sx, sy)) return true;
    if (graphics.empty()) return false;
    double lx, ly;
    globalToLocal(sx, sy, lx, ly);
    return graphics.hitTest(lx, ly);
}

}  // namespace zx
