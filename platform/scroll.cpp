/*
 * Scrolls a container by moving the y of its scrollRect window between 0 and the lowest bottom of
 * its content less the window height, and draws a position mark into the container's overlay
 * Shape. makeScrollable must run first: it sets the window, makes the overlay with markTop and
 * markLength at 0, and registers the container with the current runtime when there is one.
 * scrollBy and refreshScroll both clamp the offset through setOffset, which then redraws the mark.
 */
#include "platform/scroll.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace zx {

namespace {

constexpr double kMarkWidth = 4;
constexpr double kMarkInset = 3;  // from the window's right edge
constexpr double kMarkMinHeight = 24;
// Dark on a light rim, so that it shows on light and dark cards alike.
constexpr uint32_t kMarkColor = 0x2B2D42;
constexpr double kMarkAlpha = 0.45;
constexpr uint32_t kRimColor = 0xFFFFFF;
constexpr double kRimAlpha = 0.6;
constexpr double kRim = 1;

// Lowest bottom edge, in the container's coordinates, of the visible children with non-empty
// bounds; it starts at 0, so no children, or content lying above the top, gives 0.
double contentBottom(const DisplayObjectContainer& c) {
    double bottom = 0;
    for (const auto& child : c.children()) {
        if (!child->visible) continue;
        Rect b = child->localBounds();
        if (b.empty) continue;
        Rect r = child->localMatrix().transform(b);
        bottom = std::max(bottom, r.y + r.h);
    }
    return bottom;
}

// The mark: a rounded bar whose length is the window's share of the content
// and whose place is the offset's share of the range. None when it all fits.
void drawMark(DisplayObjectContainer& c) {
    if (!c.overlay || !c.scrollRect) return;
    const Rect& win = *c.scrollRect;
    double range = scrollRange(c);
    double top = 0, length = 0;
    if (range > 0) {
        // The bar's length is the window's share of window plus range, at least kMarkMinHeight: a
        // window 100 high over a range of 300 gives 100*100/400 = 25, and over a range of 900 it
        // gives 10, raised to 24.
        length = std::max(kMarkMinHeight, win.h * win.h / (win.h + range));
        // At offset 150 of a range of 300, the 25-long bar sits at (100 - 25) * 0.5 = 37.5.
        top = (win.h - length) * std::clamp(win.y / range, 0.0, 1.0);
    }
    Shape& mark = *c.overlay;
    // Every scroll or refresh lands here, so an unchanged top and length skip the clear and
    // redraw.
    if (mark.get("markTop").toNumber() == top && mark.get("markLength").toNumber() == length) return;
    mark.prop("markTop") = Value(top);
    mark.prop("markLength") = Value(length);
    mark.graphics.clear();
    // With a range of 0 the length stays 0, so the cleared graphics leave no mark.
    if (length <= 0) return;
    double x = win.w - kMarkInset - kMarkWidth;
    mark.graphics.beginFill(kRimColor, kRimAlpha);
    // The light rim is kRim wider on each side and runs the full length; the bar drawn after it is
    // inset by kRim at top and bottom, so the rim shows around it.
    mark.graphics.drawRoundRect(x - kRim, top, kMarkWidth + 2 * kRim, length, kMarkWidth + 2 * kRim);
    mark.graphics.endFill();
    mark.graphics.beginFill(kMarkColor, kMarkAlpha);
    mark.graphics.drawRoundRect(x, top + kRim, kMarkWidth, length - 2 * kRim, kMarkWidth);
    mark.graphics.endFill();
}

void setOffset(DisplayObjectContainer& c, double offset) {
    // Requires a scrollRect; both callers check for one first.
    Rect win = *c.scrollRect;
    win.y = std::clamp(offset, 0.0, scrollRange(c));
    c.scrollRect = win;
    drawMark(c);
}

}  // namespace

void makeScrollable(const std::shared_ptr<DisplayObjectContainer>& c, double w, double h) {
    c->setScrollRect(0, 0, w, h);
    c->overlay = std::make_shared<Shape>();
    c->overlay->prop("markTop") = Value(0.0);
    c->overlay->prop("markLength") = Value(0.0);
    if (Runtime* rt = Runtime::currentOrNull()) rt->addScrollArea(c);
}

double scrollRange(const DisplayObjectContainer& c) {
    if (!c.scrollRect) return 0;
    double range = contentBottom(c) - c.scrollRect->h;
    // A range of half a unit or less counts as fitting, so tiny rounding in child bounds gives no
    // mark and no scrolling.
    return range > 0.5 ? range : 0;
}

bool scrollBy(DisplayObjectContainer& c, double dy) {
    if (!c.scrollRect || !std::isfinite(dy)) return false;
    double before = c.scrollRect->y;
    setOffset(c, before + dy);
    // False when the clamp left the offset as it was, e.g. offset 0 with dy of -10.
    return c.scrollRect->y != before;
}

void refreshScroll(DisplayObjectContainer& c) {
    if (!c.scrollRect) return;
    double offset = c.scrollRect->y;
    double kept = std::clamp(offset, 0.0, scrollRange(c));
    // Only a clamped offset needs setOffset; otherwise drawMark still runs because the content's
    // length may have changed.
    if (kept != offset) setOffset(c, kept);
    else drawMark(c);
}

}  // namespace zx
