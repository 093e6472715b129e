#include "app/setup.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/classes.h"
#include "homework/records.h"
#include "online/score_protocol.h"
#include "platform/files.h"
#include "platform/links.h"
#include "platform/log_text.h"

namespace app {

namespace fs = std::filesystem;

namespace {

std::string home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    throw SetupError("cannot tell the home directory (HOME is not set)");
}

// An XDG base directory from its variable, which counts only when absolute.
std::string xdgDir(const char* var, const char* fallbackBelowHome) {
    if (const char* v = std::getenv(var); v && v[0] == '/') return v;
    return home() + "/" + fallbackBelowHome;
}

}  // namespace

namespace {

void ignoreSignal(int) {}

}  // namespace

void keepFailedWritesFromEndingTheProgram() {
    // Caught by a handler that does nothing rather than ignored: the write
    // fails all the same, but a program the game starts (the browser that a
    // link opens) gets the usual behaviour back, where an ignored signal
    // would be passed on to it.
    struct sigaction sa {};
    sa.sa_handler = ignoreSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGXFSZ, SIGPIPE}) sigaction(sig, &sa, nullptr);
}

Options parseOptions(int argc, char** argv, bool driver) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) throw SetupError("option " + a + " needs a value");
            into = argv[++i];
            if (into.empty()) throw SetupError("option " + a + " needs a value");
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--content") {
            value(o.contentDir);
        } else if (a == "--data-dir") {
            value(o.dataDir);
        } else if (a == "--settings") {
            value(o.settingsFile);
        } else if (driver && a == "--strict") {
            o.strict = true;
        } else if (driver && (a == "-" || a[0] != '-') && o.script.empty()) {
            o.script = a;
        } else {
            throw SetupError("unknown option " + a + " (try --help)");
        }
    }
    return o;
}

const char* version() { return ZX_VERSION; }

std::string defaultDataDir() { return xdgDir("XDG_DATA_HOME", ".local/share") + "/zumbrix"; }

std::string userSettingsFile() { return xdgDir("XDG_CONFIG_HOME", ".config") + "/zumbrix/settings.json"; }

std::map<std::string, std::string> readSettingsFile(const std::string& path) {
    std::string text;
    try {
        text = zx::readRegularFile(path);
    } catch (const zx::FileError& e) {
        throw SetupError(std::string("cannot read settings file ") + e.what());
    }
    nlohmann::json j;
    try {
        j = zx::parseJson(text, /*allowComments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        throw SetupError("settings file " + path + " is not valid JSON: " + e.what());
    } catch (const std::exception& e) {
        throw SetupError("settings file " + path + " cannot be used: " + e.what());
    }
    if (!j.is_object()) throw SetupError("settings file " + path + " must hold one JSON object");
    std::map<std::string, std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_string())
            throw SetupError("settings file " + path + ": the value of \"" + zx::logValue(it.key()) + "\" must be a string");
        out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

std::string programDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute())
        throw SetupError("cannot tell where the program lies (" + (ec ? ec.message() : exe.string()) +
                         "); name the content with --content DIR");
    return exe.parent_path().string();
}

std::string contentDirBeside(const std::string& programDir) {
    return (fs::path(programDir).parent_path() / "share" / "zumbrix" / "content").lexically_normal().string();
}

std::string installationSettingsFileBeside(const std::string& programDir) {
    // As GNU installations place the configuration of a prefix: /etc for
    // /usr (and for /), PREFIX/etc for any other.
    fs::path prefix = fs::path(programDir).lexically_normal().parent_path();
    fs::path etc = (prefix == "/usr" || prefix == "/") ? fs::path("/etc") : prefix / "etc";
    return (etc / "zumbrix" / "settings.json").string();
}

std::string contentDirOf(const Options& o) { return o.contentDir.empty() ? contentDirBeside(programDir()) : o.contentDir; }

std::shared_ptr<zx::Library> loadContent(const std::string& contentDir) {
    // What stands at a path; a failure other than "not there" (a directory
    // on the way that may not be searched) is named as it is.
    auto statusOf = [](const fs::path& p) {
        std::error_code ec;
        fs::file_status st = fs::status(p, ec);
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            throw SetupError("cannot read the content at " + p.string() + ": " + ec.message());
        return st;
    };
    fs::file_status st = statusOf(contentDir);
    if (!fs::exists(st)) throw SetupError("no content at " + contentDir + " (name the content with --content DIR)");
    if (!fs::is_directory(st)) throw SetupError("the content " + contentDir + " is not a directory");
    fs::path lib = fs::path(contentDir) / "library";
    if (!fs::is_directory(statusOf(lib))) throw SetupError("no content library at " + lib.string());
    auto l = std::make_shared<zx::Library>();
    try {
        l->loadDirectory(lib.string());
    } catch (const std::exception& e) {
        throw SetupError(std::string("cannot load the content: ") + e.what());
    }
    app::registerAllClasses(*l);
    return l;
}

std::unique_ptr<zx::Runtime> makeRuntime(std::shared_ptr<zx::Library> lib, const std::string& contentDir,
                                         const std::string& dataDir, const std::vector<std::string>& optionalFiles,
                                         const std::string& settingsFile) {
    std::vector<std::map<std::string, std::string>> layers;
    fs::path contentSettings = fs::path(contentDir) / "settings.json";
    std::error_code ec;
    if (fs::exists(contentSettings, ec)) layers.push_back(readSettingsFile(contentSettings.string()));
    // A file that is not there, or out of this user's reach (a directory on
    // the way that may not be searched), is skipped. One that is there but
    // cannot be followed (a loop of links) is read, so that what is wrong is
    // said rather than the settings left out.
    auto absent = [](const std::string& f) {
        std::error_code why;
        fs::file_status st = fs::status(f, why);
        if (why && why != std::errc::no_such_file_or_directory && why != std::errc::not_a_directory &&
            why != std::errc::permission_denied)
            return false;
        return !fs::exists(st);
    };
    for (const auto& f : optionalFiles)
        if (!f.empty() && !absent(f)) layers.push_back(readSettingsFile(f));
    if (!settingsFile.empty()) layers.push_back(readSettingsFile(settingsFile));

    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir)) {
        std::string why = ec ? ec.message() : "not a directory";
        throw SetupError("cannot use the data directory " + dataDir + ": " + why);
    }

    auto rt = std::make_unique<zx::Runtime>(std::move(lib), dataDir);
    auto lock = rt->stores().lockDirectory();
    if (lock == zx::StoreManager::Lock::Busy)
        throw DataDirBusy("Zumbrix is already running with the data directory " + dataDir);
    if (lock == zx::StoreManager::Lock::Failed)
        throw SetupError("cannot use the data directory " + dataDir + ": it cannot be locked against a second copy");
    for (const auto& layer : layers)
        for (const auto& [k, v] : layer) rt->setSetting(k, v);
    homework::reportPinSettings(*rt, std::cerr);
    // A score server that cannot be used is reported here, once; the game
    // then plays without one.
    std::string server = rt->setting("scoreServer"), why;
    if (!server.empty() && online::checkServerBase(server, &why).empty()) {
        std::cerr << "zumbrix: the setting scoreServer \"" << zx::logValue(server) << "\" is refused (" << why
                  << "); playing without a score server\n";
        rt->setSetting("scoreServer", "");
    }
    // The store page goes into every shared sentence as its link.
    std::string page = rt->setting("storePage");
    if (!page.empty() && !zx::isOpenableLink(page)) {
        std::cerr << "zumbrix: the setting storePage \"" << zx::logValue(page)
                  << "\" is refused (not a plain http or https address); sharing without a store page\n";
        rt->setSetting("storePage", "");
    }
    return rt;
}

}  // namespace app
