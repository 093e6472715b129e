// zumbrix: the game in a window.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "app/setup.h"
#include "platform/audio/mixer_backend.h"
#include "platform/render/renderer.h"

namespace {

const char* kUsage = R"(Usage: zumbrix [OPTIONS]

Arithmetic mini-games for children.

Options:
  --data-dir DIR    where scores and settings of play are kept
                    (default: $XDG_DATA_HOME/zumbrix or ~/.local/share/zumbrix)
  --settings FILE   settings of the installation (a JSON object of strings),
                    read after the content's settings.json and
                    $XDG_CONFIG_HOME/zumbrix/settings.json (or
                    ~/.config/zumbrix/settings.json)
  --content DIR     the content to play (default: the built-in content)
  --help            show this help and exit

Exit status: 0 when the game was closed, 1 when no window could be opened,
2 for a bad option, settings file or content, 3 when Zumbrix is already
running with the same data directory.
)";

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// SIGINT, SIGTERM and SIGHUP (a closed terminal, a logout) end the game like
// closing its window: what is unsaved is written back. Installed before
// anything is read, and SDL is told to leave them alone.
void installStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sa.sa_flags = SA_RESETHAND;  // a second signal ends it at once
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

bool isHeadless(const char* videoDriver) {
    return SDL_strcasecmp(videoDriver, "offscreen") == 0 || SDL_strcasecmp(videoDriver, "dummy") == 0;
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

// The window's pixel size and how the stage sits in it.
struct View {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    zx::Viewport vp;
    double pixelsPerPoint = 1;

    void update(const zx::Stage& stage) {
        int pw = 0, ph = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(sdl, &pw, &ph);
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
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(sdl, &pw, &ph);
        vp.toStage(fx * pw, fy * ph, sx, sy);
    }
};

// A message in a small window of its own, where there is a display to show
// one (a player who started the game from a menu sees no terminal).
void showMessageBox(const std::string& text) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && !isHeadless(driver))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zumbrix", text.c_str(), nullptr);
    SDL_Quit();
}

int run(const app::Options& opts) {
    std::string contentDir = app::contentDirOf(opts);
    auto lib = app::loadContent(contentDir);
    std::string dataDir = opts.dataDir.empty() ? app::defaultDataDir() : opts.dataDir;
    auto rt = app::makeRuntime(lib, contentDir, dataDir, {app::userSettingsFile()}, opts.settingsFile);
    if (!lib->hasSymbol("MainTimeline")) throw app::SetupError("the content has no MainTimeline");

    // Touch is handled as touch; the mouse events SDL would make of it are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "zumbrix: cannot open a window: no display available (" << SDL_GetError() << ")\n";
        return 1;
    }
    // Without a display SDL falls back to a driver that shows nothing; the
    // game would then run where nobody sees it. Such a driver is used only
    // when asked for by name (tests do).
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && isHeadless(driver)) {
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (!asked || SDL_strcasecmp(asked, driver) != 0) {
            std::cerr << "zumbrix: cannot open a window: no display available (only SDL's " << driver
                      << " driver started)\n";
            SDL_Quit();
            return 1;
        }
    }
    const zx::Stage& stage = rt->stage();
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
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(view.window, static_cast<int>(stage.stageWidth / 2), static_cast<int>(stage.stageHeight / 2));
    view.sdl = SDL_CreateRenderer(view.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!view.sdl) view.sdl = SDL_CreateRenderer(view.window, -1, SDL_RENDERER_SOFTWARE);
    if (!view.sdl) {
        std::cerr << "zumbrix: cannot draw into the window: " << SDL_GetError() << "\n";
        SDL_DestroyWindow(view.window);
        SDL_Quit();
        return 1;
    }

    auto fonts = std::make_shared<zx::FontBook>(*lib);
    for (const auto& p : fonts->problems()) std::cerr << "zumbrix: " << p << "\n";
    std::string whyNoSound;
    if (auto mixer = zx::MixerBackend::open(*lib, whyNoSound)) {
        for (const auto& p : mixer->problems()) std::cerr << "zumbrix: " << p << "\n";
        rt->sound().setBackend(std::move(mixer));
    } else {
        std::cerr << "zumbrix: no sound device (" << whyNoSound << "); playing without sound\n";
    }

    {
        zx::Renderer renderer(view.sdl, fonts);
        rt->setTraceToStderr(true);
        rt->random().seedSecurely();
        rt->setUrlOpener([](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) != 0) zx::trace("cannot open " + url + ": " + SDL_GetError());
        });
        // No share sheet on the desktop: the sentence goes to the clipboard.
        rt->setSharer([](const std::string& text, const std::string&) {
            if (SDL_SetClipboardText(text.c_str()) == 0) return true;
            zx::trace(std::string("cannot share: ") + SDL_GetError());
            return false;
        });

        rt->startDocument("MainTimeline");
        view.update(stage);

        // After a stall (a suspended laptop, a debugger) the game goes on
        // from where it was rather than running every missed frame at once.
        const double kMaxCatchUpMs = 200;
        const double frameMs = 1000.0 / std::max(1, rt->fps());
        const double ticksPerMs = SDL_GetPerformanceFrequency() / 1000.0;
        Uint64 last = SDL_GetPerformanceCounter();
        bool running = true, redraw = true;
        SDL_FingerID finger = 0;
        bool fingerDown = false;
        while (running && !g_stop) {
            // Sleep until the next frame is due or an event comes.
            double dueMs = (rt->frameCount() + 1) * frameMs - rt->nowMs();
            int timeout = static_cast<int>(std::clamp(dueMs, 1.0, frameMs));
            SDL_Event ev;
            bool got = SDL_WaitEventTimeout(&ev, timeout) != 0;
            while (got) {
                double sx = 0, sy = 0;
                switch (ev.type) {
                    case SDL_QUIT: running = false; break;
                    case SDL_WINDOWEVENT:
                        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
                        view.update(stage);
                        redraw = true;
                        break;
                    case SDL_RENDER_TARGETS_RESET:
                    case SDL_RENDER_DEVICE_RESET: redraw = true; break;
                    case SDL_MOUSEMOTION:
                        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                        view.pointToStage(ev.motion.x, ev.motion.y, sx, sy);
                        rt->pointerMove(sx, sy);
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP:
                        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                        view.pointToStage(ev.button.x, ev.button.y, sx, sy);
                        if (ev.type == SDL_MOUSEBUTTONDOWN)
                            rt->pointerDown(sx, sy);
                        else
                            rt->pointerUp(sx, sy);
                        redraw = true;
                        break;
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
                            rt->pointerMove(sx, sy);
                            rt->pointerDown(sx, sy);
                        } else if (ev.type == SDL_FINGERMOTION) {
                            rt->pointerMove(sx, sy);
                        } else {
                            rt->pointerUp(sx, sy);
                            fingerDown = false;
                        }
                        redraw = true;
                        break;
                    case SDL_TEXTINPUT:
                        rt->typeText(ev.text.text);
                        redraw = true;
                        break;
                    case SDL_KEYDOWN:
                        if (int code = keyCodeOf(ev.key.keysym.sym)) {
                            rt->keyDown(code);
                            redraw = true;
                        }
                        break;
                    default: break;
                }
                got = SDL_PollEvent(&ev) != 0;
            }

            Uint64 now = SDL_GetPerformanceCounter();
            double elapsed = static_cast<double>(now - last) / ticksPerMs;
            last = now;
            uint64_t framesBefore = rt->frameCount();
            rt->advance(std::min(elapsed, kMaxCatchUpMs));
            bool shown = !(SDL_GetWindowFlags(view.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
            if (shown && (rt->frameCount() != framesBefore || redraw)) {
                renderer.draw(stage, view.vp);
                SDL_RenderPresent(view.sdl);
                redraw = false;
            }
        }
        rt->stores().flushDirty();
    }
    rt->sound().setBackend(nullptr);
    SDL_DestroyRenderer(view.sdl);
    SDL_DestroyWindow(view.window);
    rt.reset();
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    installStopHandlers();
    try {
        app::Options opts = app::parseOptions(argc, argv, false);
        if (opts.help) {
            std::cout << kUsage;
            return 0;
        }
        return run(opts);
    } catch (const app::DataDirBusy& e) {
        std::cerr << "zumbrix: " << e.what() << "\n";
        showMessageBox(e.what());
        return app::kExitBusy;
    } catch (const app::SetupError& e) {
        std::cerr << "zumbrix: " << e.what() << "\n";
        return app::kExitSetup;
    } catch (const std::exception& e) {
        std::cerr << "zumbrix: " << e.what() << "\n";
        return 1;
    }
}
