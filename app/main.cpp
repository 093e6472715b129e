// zumbrix: the game in a window.
#include <SDL.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <thread>

#include "app/app_icon.h"
#include "app/setup.h"
#include "app/window.h"
#include "platform/audio/mixer_backend.h"
#include "platform/log_text.h"

namespace {

const char* kUsage = R"(Usage: zumbrix [OPTIONS]

Arithmetic mini-games for children.

Options:
  --data-dir DIR    where scores and settings of play are kept
                    (default: $XDG_DATA_HOME/zumbrix or ~/.local/share/zumbrix)
  --settings FILE   settings (a JSON object of strings), read last, after
                    the files below
  --content DIR     the content to play (default: ../share/zumbrix/content
                    from the program's directory)
  --version         show the version and exit
  --help            show this help and exit

Files:
The settings, each file a JSON object of strings, are read in this order,
later ones winning; a missing file is skipped.
  /usr/share/zumbrix/content/settings.json
                    the shipped defaults (the content's settings.json)
  /etc/zumbrix/settings.json
                    the installation's, for every user (where installed in
                    another PREFIX: PREFIX/etc/zumbrix/settings.json)
  ~/.config/zumbrix/settings.json
                    the user's own ($XDG_CONFIG_HOME/zumbrix/settings.json
                    where that is set)
  --settings FILE   read last

Environment:
  ZUMBRIX_RENDERER  software, gpu or auto (default): how the window is drawn;
                    auto uses the GPU where the machine has one and draws
                    straight into the window, without OpenGL, where it has
                    none
  NOTIFY_SOCKET     a service manager's socket (systemd's Type=notify):
                    told READY=1 once the first frame shows

Exit status: 0 when the game was closed, 1 when no window could be opened,
2 for a bad option, settings file or content, 3 when Zumbrix is already
running with the same data directory.
)";

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// SIGINT, SIGTERM and SIGHUP (a closed terminal, a logout) end the game like
// closing its window: what is unsaved is written back. So does SIGXCPU, sent
// when the CPU time limit set for the game runs out: it asks the game to
// end, and ending it at once would lose the round (a kill follows at the
// hard limit). Installed before anything is read, and SDL is told to leave
// them alone.
void installStopHandlers() {
    app::keepFailedWritesFromEndingTheProgram();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sa.sa_flags = SA_RESETHAND;  // a second signal ends it at once
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXCPU}) sigaction(sig, &sa, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// A service manager that starts the game (a kiosk's systemd unit of
// Type=notify) names a datagram socket in NOTIFY_SOCKET and waits for
// READY=1 on it. The variable is taken out of the environment before any
// thread starts, so that programs the game opens (a browser for a link) do
// not report to it.
std::string takeNotifySocket() {
    const char* v = std::getenv("NOTIFY_SOCKET");
    std::string where = v ? v : "";
    unsetenv("NOTIFY_SOCKET");
    return where;
}

// Sends READY=1 to `where` (a path, or "@name" in the abstract namespace),
// without waiting: a manager that does not read it costs the game nothing.
void notifyReady(const std::string& where) {
    sockaddr_un addr{};
    if (where.size() < 2 || where.size() >= sizeof addr.sun_path || (where[0] != '/' && where[0] != '@')) return;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, where.data(), where.size());
    if (where[0] == '@') addr.sun_path[0] = '\0';
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    static const char kReady[] = "READY=1";
    sendto(fd, kReady, sizeof kReady - 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr),
           static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + where.size()));
    close(fd);
}

bool isHeadless(const char* videoDriver) {
    return SDL_strcasecmp(videoDriver, "offscreen") == 0 || SDL_strcasecmp(videoDriver, "dummy") == 0;
}

// A message in a small window of its own, where there is a display to show
// one (a player who started the game from a menu sees no terminal).
void showMessageBox(const std::string& text) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && !isHeadless(driver))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zumbrix", text.c_str(), nullptr);
    SDL_Quit();
}

// SDL's video start (a connection to the display, its extensions, input
// methods) and reading the content take about as long as each other and
// need nothing from each other: where there is a display to start, the
// content is read on a second thread meanwhile, done before the game begins.
// Where none is named, what the player gave (settings, content, data directory) is
// checked first, so that its problem is the one line printed.
struct ContentLoad {
    std::shared_ptr<zx::Library> lib;
    std::shared_ptr<zx::FontBook> fonts;
    std::exception_ptr error;
};

// The window's icon: large enough for a taskbar on a dense screen (window
// managers scale it), drawn once the window shows (about 3 ms).
constexpr int kWindowIconSize = 128;

int run(const app::Options& opts, const std::string& notifySocket) {
    std::string contentDir = app::contentDirOf(opts);
    app::RendererKind renderer = app::rendererFromEnvironment();
    ContentLoad content;
    std::thread reader([&content, contentDir] {
        try {
            content.lib = app::loadContent(contentDir);
            content.fonts = std::make_shared<zx::FontBook>(*content.lib);
        } catch (...) {
            content.error = std::current_exception();
        }
    });
    bool video = false;
    std::string whyNoVideo;
    auto startVideo = [&] {
        // Touch is handled as touch; the mouse events SDL would make of it are not wanted.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        video = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!video) whyNoVideo = SDL_GetError();
    };
    auto named = [](const char* var) {
        const char* v = SDL_getenv(var);
        return v && *v;
    };
    const bool displayNamed = named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER");
    if (displayNamed) startVideo();
    reader.join();
    struct QuitSdl {
        ~QuitSdl() { SDL_Quit(); }
    } quitSdl;
    if (content.error) std::rethrow_exception(content.error);
    auto lib = content.lib;
    std::string dataDir = opts.dataDir.empty() ? app::defaultDataDir() : opts.dataDir;
    auto rt = app::makeRuntime(lib, contentDir, dataDir,
                               {app::installationSettingsFileBeside(app::programDir()), app::userSettingsFile()},
                               opts.settingsFile);
    if (!lib->hasSymbol("MainTimeline")) throw app::SetupError("the content has no MainTimeline");
    if (!displayNamed) startVideo();

    if (!video) {
        std::cerr << "zumbrix: cannot open a window: no display available (" << whyNoVideo << ")\n";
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
            return 1;
        }
    }
    auto fonts = content.fonts;
    for (const auto& p : fonts->problems()) std::cerr << "zumbrix: " << zx::logLine(p) << "\n";
    app::WindowOptions window;
    window.icon = [&] {
        std::string why;
        app::SurfacePtr icon = app::appIconSurface(lib, *fonts, kWindowIconSize, why);
        if (!icon) std::cerr << "zumbrix: no window icon (" << zx::logLine(why) << ")\n";
        return icon;
    };
    window.start = [&] {
        std::string whyNoSound;
        if (auto mixer = zx::MixerBackend::open(*lib, whyNoSound)) {
            for (const auto& p : mixer->problems()) std::cerr << "zumbrix: " << zx::logLine(p) << "\n";
            rt->sound().setBackend(std::move(mixer));
        } else {
            std::cerr << "zumbrix: no sound device (" << whyNoSound << "); playing without sound\n";
        }
        rt->setTraceToStderr(true);
        rt->random().seedSecurely();
        rt->setUrlOpener([](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) != 0) zx::trace("cannot open " + zx::logValue(url) + ": " + SDL_GetError());
        });
        // No share sheet on the desktop: the sentence goes to the clipboard.
        rt->setSharer([](const std::string& text, const std::string&) {
            if (SDL_SetClipboardText(text.c_str()) == 0) return true;
            zx::trace(std::string("cannot share: ") + SDL_GetError());
            return false;
        });

        rt->startDocument("MainTimeline");
    };
    window.renderer = renderer;
    window.stop = &g_stop;
    if (!notifySocket.empty()) window.ready = [&notifySocket] { notifyReady(notifySocket); };
    int code = app::runWindow(*rt, fonts, window);
    rt->stores().flushDirty();
    rt->sound().setBackend(nullptr);
    rt.reset();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    installStopHandlers();
    const std::string notifySocket = takeNotifySocket();
    try {
        app::Options opts = app::parseOptions(argc, argv, false);
        if (opts.help) {
            std::cout << kUsage;
            return 0;
        }
        if (opts.version) {
            std::cout << "zumbrix " << app::version() << "\n";
            return 0;
        }
        return run(opts, notifySocket);
    } catch (const app::DataDirBusy& e) {
        std::cerr << "zumbrix: " << zx::logLine(e.what()) << "\n";
        showMessageBox(e.what());
        return app::kExitBusy;
    } catch (const app::SetupError& e) {
        std::cerr << "zumbrix: " << zx::logLine(e.what()) << "\n";
        return app::kExitSetup;
    } catch (const std::exception& e) {
        std::cerr << "zumbrix: " << zx::logLine(e.what()) << "\n";
        return 1;
    }
}
