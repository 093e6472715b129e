// The game in a window: which SDL renderer draws it, and the frame loop that
// feeds input and real time to the runtime and shows what changed.
//
// The loop sleeps when it can: it wakes for input, for the next frame while
// anything moves (see Runtime::wantsFrames), for the next timer otherwise,
// and draws and shows nothing when nothing visible changed.
#pragma once

#include <SDL.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include "app/app_icon.h"
#include "platform/render/fonts.h"
#include "platform/runtime.h"

namespace app {

enum class RendererKind { Auto, Software, Gpu };

// The renderer asked for by the environment variable ZUMBRIX_RENDERER
// ("software", "gpu" or "auto"; unset or empty: auto). Throws SetupError on
// any other value.
RendererKind rendererFromEnvironment();

// Whether the machine has a GPU to draw with. On Linux that is a DRM render
// node; without one, an accelerated renderer would only be a software
// rasterizer behind OpenGL, slower than our own compositing into the
// window's surface and costly to load.
bool machineHasGpu();

// Whether `kind` on this machine means drawing without a GPU, into the
// window's own surface.
bool usesSoftwareRenderer(RendererKind kind, bool hasGpu);

struct WindowOptions {
    RendererKind renderer = RendererKind::Auto;
    // Set by a signal handler to end the loop like closing the window.
    const volatile std::sig_atomic_t* stop = nullptr;
    // Called once the window shows (in the stage's colour), before the
    // first frame: the rest of the start-up, so that the window is up soon.
    std::function<void()> start;
    // Draws the window's icon, for taskbars and window switchers; called
    // once the window shows, after `start` (none: no icon).
    std::function<SurfacePtr()> icon;
    // Called once after the loop's first pass: the first frame has run and,
    // in a window that is not hidden, shows. The game is then up and takes
    // input and signals.
    std::function<void()> ready;
    // Ends the loop after this much real time (0: only when closed); for
    // measuring the loop.
    double runForMs = 0;
};

// What a run of the loop did.
struct LoopStats {
    uint64_t iterations = 0;  // wake-ups of the loop
    uint64_t presents = 0;    // frames shown
    bool software = false;    // drawn without a GPU, into the window's surface
};

// Opens the window, runs the document started on `rt` (before, or by
// options.start) in it until
// the window is closed or stopped, then closes it. SDL's video must be
// initialised. Returns 0, or 1 (with one line on stderr) when no window or
// renderer could be made.
int runWindow(zx::Runtime& rt, std::shared_ptr<const zx::FontBook> fonts, const WindowOptions& options,
              LoopStats* stats = nullptr);

}  // namespace app
