// Checks shared by the online panels' lists: scrolling one to its end
// through the runtime's real input path, and whether anything of it is
// drawn outside its window.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/offscreen.h"
#include "platform/runtime.h"
#include "platform/scroll.h"

namespace online_testing {

enum class Gesture { Drag, Wheel };

// The list's window on the stage.
inline zx::Rect windowOf(const zx::DisplayObjectContainer& list) { return list.boundsIn(nullptr); }

// Drags (a finger from near the window's bottom to near its top, a frame a
// move) or turns the wheel over the window until the list stops; the number
// of gestures it took, or -1 when it never stopped.
inline int scrollToEnd(zx::Runtime& rt, zx::DisplayObjectContainer& list, Gesture how) {
    zx::Rect win = windowOf(list);
    double x = win.x + win.w / 2;
    for (int n = 0; n < 200; ++n) {
        double before = list.scrollRect->y;
        if (how == Gesture::Wheel) {
            rt.wheel(x, win.y + win.h / 2, 1);
        } else {
            double from = win.y + win.h - 10, to = win.y + 10;
            rt.pointerMove(x, from);
            rt.pointerDown(x, from);
            for (int i = 1; i <= 8; ++i) {
                rt.advanceFrames(1);
                rt.pointerMove(x, from + (to - from) * i / 8);
            }
            rt.pointerUp(x, to);
        }
        if (list.scrollRect->y == before) return n;
    }
    return -1;
}

// Whether the last entry of the list lies wholly within its window.
inline bool lastEntryInView(const zx::DisplayObjectContainer& list) {
    if (list.numChildren() == 0) return false;
    zx::Rect win = windowOf(list), last = list.getChildAt(list.numChildren() - 1)->boundsIn(nullptr);
    return last.y >= win.y - 0.5 && last.y + last.h <= win.y + win.h + 0.5;
}

// The first stage point outside the list's window where the stage drawn
// with the list differs from the stage drawn without it, at 1x and 2x; ""
// when there is none.
inline std::string drawnOutsideWindow(zx::Runtime& rt, zx::DisplayObjectContainer& list) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto fonts = std::make_shared<zx::FontBook>(rt.library());
    zx::Rect win = windowOf(list);
    for (double scale : {1.0, 2.0}) {
        zx::OffscreenRenderer with(rt.stage(), fonts, scale), without(rt.stage(), fonts, scale);
        if (!with.ok() || !without.ok()) return "cannot render: " + with.error() + without.error();
        with.draw(rt.stage());
        list.visible = false;
        without.draw(rt.stage());
        list.visible = true;
        int w = static_cast<int>(rt.stage().stageWidth * scale), h = static_cast<int>(rt.stage().stageHeight * scale);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double sx = x / scale, sy = y / scale;
                // The window's edge pixels may be shared with what lies in it.
                if (sx >= win.x - 1 && sx <= win.x + win.w + 1 && sy >= win.y - 1 && sy <= win.y + win.h + 1) continue;
                if (with.pixel(x, y) != without.pixel(x, y))
                    return "at " + std::to_string(sx) + "," + std::to_string(sy) + " (scale " + std::to_string(scale) + ")";
            }
    }
    return "";
}

}  // namespace online_testing
