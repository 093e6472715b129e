#include "app/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "app/setup.h"
#include "platform/render/renderer.h"

namespace app {

RendererKind rendererFromEnvironment() {
    const char* v = std::getenv("ZUMBRIX_RENDERER");
    std::string s = v ? v : "";
    if (s.empty() || s == "auto") return RendererKind::Auto;
    if (s == "software") return RendererKind::Software;
    if (s == "gpu") return RendererKind::Gpu;
    throw SetupError("ZUMBRIX_RENDERER must be software, gpu or auto, not \"" + s + "\"");
}

bool machineHasGpu() {
#ifdef __linux__
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

bool usesSoftwareRenderer(RendererKind kind, bool hasGpu) {
    switch (kind) {
        case RendererKind::Software: return true;
        case RendererKind::Gpu: return false;
        case RendererKind::Auto: break;
    }
    return !hasGpu;
}

namespace {

bool isHeadless(const char* videoDriver) {
    return videoDriver &&
           (SDL_strcasecmp(videoDriver, "offscreen") == 0 || SDL_strcasecmp(videoDriver, "dummy") == 0);
}

// The game's own key codes for the keys it knows; 0 for the others.
int keyCodeOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_KP_0: return 96;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_DELETE: return 46;
        default: return 0;
    }
}

// The window's pixel size and how the stage sits in it. Without a GPU the
// renderer draws straight into the window's own surface, which SDL makes
// anew when the window changes size.
struct View {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;   // with a GPU
    SDL_Surface* surface = nullptr;  // without
    zx::Renderer* renderer = nullptr;
    zx::Viewport vp;
    int pw = 0, ph = 0;
    double pixelsPerPoint = 1;

    void update(const zx::Stage& stage) {
        pw = ph = 0;
        if (sdl) {
            SDL_GetRendererOutputSize(sdl, &pw, &ph);
        } else {
            // Gets the surface again after a resize; the same one otherwise.
            surface = SDL_GetWindowSurface(window);
            if (renderer) renderer->setTarget(surface);
            if (surface) {
                pw = surface->w;
                ph = surface->h;
            }
        }
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        pixelsPerPoint = ww > 0 ? static_cast<double>(pw) / ww : 1;
        vp = zx::Viewport::fit(stage.stageWidth, stage.stageHeight, pw, ph);
    }
    // A window point (mouse) in stage coordinates.
    void pointToStage(double x, double y, double& sx, double& sy) const {
        vp.toStage(x * pixelsPerPoint, y * pixelsPerPoint, sx, sy);
    }
    // A touch position (0..1 across the window) in stage coordinates.
    void touchToStage(double fx, double fy, double& sx, double& sy) const {
        vp.toStage(fx * pw, fy * ph, sx, sy);
    }
    // Shows what was drawn: the damaged areas of the window's surface, or
    // the whole. False when the surface was lost (the window changed size
    // meanwhile); it is fetched again and drawn whole.
    bool show(const std::vector<SDL_Rect>& damage) {
        if (sdl) {
            SDL_RenderPresent(sdl);
            return true;
        }
        bool whole = damage.size() == 1 && damage[0].x == 0 && damage[0].y == 0 && damage[0].w == pw &&
                     damage[0].h == ph;
        return (whole ? SDL_UpdateWindowSurface(window)
                      : SDL_UpdateWindowSurfaceRects(window, damage.data(), static_cast<int>(damage.size()))) == 0;
    }
};

// Feeds one event to the runtime. False when it asks to close.
bool handle(const SDL_Event& ev, zx::Runtime& rt, View& view, bool& redrawAll, SDL_FingerID& finger,
            bool& fingerDown) {
    const zx::Stage& stage = rt.stage();
    double sx = 0, sy = 0;
    switch (ev.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            view.update(stage);
            redrawAll = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: redrawAll = true; break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            view.pointToStage(ev.motion.x, ev.motion.y, sx, sy);
            rt.pointerMove(sx, sy);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            view.pointToStage(ev.button.x, ev.button.y, sx, sy);
            if (ev.type == SDL_MOUSEBUTTONDOWN)
                rt.pointerDown(sx, sy);
            else
                rt.pointerUp(sx, sy);
            break;
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Up, away from the player, goes back towards the top of a list.
            double steps = -static_cast<double>(ev.wheel.preciseY);
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            rt.wheel(rt.pointerX(), rt.pointerY(), steps);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // One finger plays; others are ignored while it is down.
            if (ev.type == SDL_FINGERDOWN && !fingerDown) {
                fingerDown = true;
                finger = ev.tfinger.fingerId;
            } else if (!fingerDown || ev.tfinger.fingerId != finger) {
                break;
            }
            view.touchToStage(ev.tfinger.x, ev.tfinger.y, sx, sy);
            if (ev.type == SDL_FINGERDOWN) {
                rt.pointerMove(sx, sy);
                rt.pointerDown(sx, sy);
            } else if (ev.type == SDL_FINGERMOTION) {
                rt.pointerMove(sx, sy);
            } else {
                rt.pointerUp(sx, sy);
                fingerDown = false;
            }
            break;
        case SDL_TEXTINPUT: rt.typeText(ev.text.text); break;
        case SDL_KEYDOWN:
            if (int code = keyCodeOf(ev.key.keysym.sym)) rt.keyDown(code);
            break;
        default: break;
    }
    return true;
}

}  // namespace

int runWindow(zx::Runtime& rt, std::shared_ptr<const zx::FontBook> fonts, const WindowOptions& options,
              LoopStats* stats) {
    LoopStats local;
    LoopStats& st = stats ? *stats : local;
    const zx::Stage& stage = rt.stage();
    bool software = usesSoftwareRenderer(options.renderer, machineHasGpu());
    // Without this SDL would put the window's pixels through an OpenGL
    // texture, loading the GL library that drawing without a GPU avoids.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    int winH = static_cast<int>(stage.stageHeight), winW = static_cast<int>(stage.stageWidth);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && winH > usable.h * 0.92) {
        winH = static_cast<int>(usable.h * 0.92);
        winW = static_cast<int>(winH * stage.stageWidth / stage.stageHeight);
    }
    View view;
    view.window = SDL_CreateWindow("Zumbrix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!view.window) {
        std::cerr << "zumbrix: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_SetWindowMinimumSize(view.window, static_cast<int>(stage.stageWidth / 2),
                             static_cast<int>(stage.stageHeight / 2));
    if (!software) {
        view.sdl = SDL_CreateRenderer(view.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!view.sdl) {
            software = true;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    if (software) view.surface = SDL_GetWindowSurface(view.window);
    if (!view.sdl && !view.surface) {
        std::cerr << "zumbrix: cannot draw into the window: " << SDL_GetError() << "\n";
        SDL_DestroyWindow(view.window);
        return 1;
    }
    st.software = software;
    // Without a GPU the renderer draws into the window's own pixels, which
    // stay from frame to frame: a change is drawn and shown where it
    // happened. A GPU renderer draws every pixel of a frame that shows a
    // change.
    const bool partial = software;
    // Drivers that show nothing cannot wait for events and would poll
    // every millisecond; the loop sleeps in short steps there instead.
    const bool canWait = !isHeadless(SDL_GetCurrentVideoDriver());
    if (options.start) {
        Uint8 r = (stage.color >> 16) & 0xFF, g = (stage.color >> 8) & 0xFF, b = stage.color & 0xFF;
        if (view.sdl) {
            SDL_SetRenderDrawColor(view.sdl, r, g, b, 255);
            SDL_RenderClear(view.sdl);
            SDL_RenderPresent(view.sdl);
        } else {
            SDL_FillRect(view.surface, nullptr, SDL_MapRGB(view.surface->format, r, g, b));
            SDL_UpdateWindowSurface(view.window);
        }
        options.start();
    }
    // SDL hands the pixels to the window system at once; the surface may go.
    if (options.icon)
        if (SurfacePtr icon = options.icon()) SDL_SetWindowIcon(view.window, icon.get());

    {
        std::unique_ptr<zx::Renderer> made = view.sdl ? std::make_unique<zx::Renderer>(view.sdl, std::move(fonts))
                                                      : std::make_unique<zx::Renderer>(view.surface, std::move(fonts));
        zx::Renderer& renderer = *made;
        view.renderer = &renderer;
        view.update(stage);

        // After a stall (a suspended laptop, a debugger) the game goes on
        // from where it was rather than running every missed frame at once.
        const double kMaxCatchUpMs = 200;
        // The longest sleep, so that a stop request is seen soon.
        const double kMaxSleepMs = 250;
        const double frameMs = 1000.0 / std::max(1, rt.fps());
        const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
        const Uint64 start = SDL_GetPerformanceCounter();
        Uint64 last = start;
        bool running = true, redrawAll = true;
        uint64_t passes = 0;
        SDL_FingerID finger = 0;
        bool fingerDown = false;
        while (running && !(options.stop && *options.stop)) {
            if (passes++ == 1 && options.ready) options.ready();  // after the first pass
            // Sleep until the next frame is due while anything moves, else
            // until the next timer, else until input comes.
            double waitMs = kMaxSleepMs;
            if (rt.wantsFrames()) {
                waitMs = std::clamp((static_cast<double>(rt.frameCount()) + 1) * frameMs - rt.nowMs(), 1.0, frameMs);
            } else if (double t = rt.msUntilNextTimer(); t >= 0) {
                waitMs = std::clamp(std::ceil(t), 1.0, kMaxSleepMs);
            }
            if (options.runForMs > 0) {
                double left = options.runForMs - static_cast<double>(last - start) / ticksPerMs;
                if (left <= 0) break;
                waitMs = std::min(waitMs, std::max(1.0, left));
            }
            SDL_Event ev;
            bool got = false;
            if (canWait) {
                got = SDL_WaitEventTimeout(&ev, static_cast<int>(waitMs)) != 0;
            } else {
                Uint64 until = SDL_GetPerformanceCounter() + static_cast<Uint64>(waitMs * ticksPerMs);
                while (!(got = SDL_PollEvent(&ev) != 0) && SDL_GetPerformanceCounter() < until)
                    SDL_Delay(static_cast<Uint32>(std::clamp(
                        static_cast<double>(until - SDL_GetPerformanceCounter()) / ticksPerMs, 1.0, 10.0)));
            }
            ++st.iterations;
            while (got) {
                if (!handle(ev, rt, view, redrawAll, finger, fingerDown)) running = false;
                got = SDL_PollEvent(&ev) != 0;
            }

            Uint64 now = SDL_GetPerformanceCounter();
            double elapsed = static_cast<double>(now - last) / ticksPerMs;
            last = now;
            rt.advance(std::min(elapsed, waitMs + kMaxCatchUpMs));
            bool shown = !(SDL_GetWindowFlags(view.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
            if (!shown) continue;
            if (redrawAll) renderer.invalidate();
            redrawAll = false;
            const std::vector<SDL_Rect>& damage = renderer.update(stage, view.vp, partial);
            if (damage.empty()) continue;
            ++st.presents;
            if (!view.show(damage)) {
                view.update(stage);
                redrawAll = true;
            }
        }
    }
    if (view.sdl) SDL_DestroyRenderer(view.sdl);
    SDL_DestroyWindow(view.window);
    return 0;
}

}  // namespace app
