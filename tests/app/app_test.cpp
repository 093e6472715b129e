// The program and the driver: their command lines and settings in process,
// and both run as a player or a script would run them.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include "app/app_icon.h"
#include "app/setup.h"
#include "tests/support/score_server.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = ::testing::TempDir() + "zx-app-XXXXXX";
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        fs::path p = path / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using Env = std::map<std::string, std::optional<std::string>>;  // nullopt: unset
// Not a variable: the user id a child started by root runs as.
const std::string kRunAs = "@uid";

// The exit code of the child `pid` (128 + N when signal N ended it), or -1
// when it has not ended within `seconds`.
int exitCodeWithin(pid_t pid, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// A program started with its standard streams in files; `inChild` runs in
// the new process just before the program starts (to set a limit, or to put
// another stream in place).
class Child {
public:
    Child(const std::string& bin, const std::vector<std::string>& args, const std::string& input = "",
          const Env& env = {}, const std::function<void()>& inChild = {}) {
        std::string in = dir_.write("stdin", input);
        pid_ = fork();
        if (pid_ == 0) {
            int fi = open(in.c_str(), O_RDONLY);
            int fo = open((dir_.path / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int fe = open((dir_.path / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fi, 0);
            dup2(fo, 1);
            dup2(fe, 2);
            for (const auto& [k, v] : env) {
                if (k == kRunAs) continue;
                if (v)
                    setenv(k.c_str(), v->c_str(), 1);
                else
                    unsetenv(k.c_str());
            }
            if (auto it = env.find(kRunAs); it != env.end() && it->second) {
                uid_t id = static_cast<uid_t>(std::stoul(*it->second));
                if (setgid(id) != 0 || setuid(id) != 0) _exit(126);
            }
            if (inChild) inChild();
            std::vector<char*> argv{const_cast<char*>(bin.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void signal(int sig) { kill(pid_, sig); }
    // The exit code, or -1 when it did not end in time (it is then killed).
    int wait(int seconds = 60) {
        int code = exitCodeWithin(pid_, seconds);
        done_ = code >= 0;
        return code;
    }
    std::string out() const { return slurp(dir_.path / "stdout"); }
    std::string err() const { return slurp(dir_.path / "stderr"); }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    bool done_ = false;
};

// A socket the game reports READY=1 to once its first frame shows, as it
// would to a service manager: a test waits for that instead of guessing how
// long a start takes on a busy machine. Pass env() to the game.
class ReadySocket {
public:
    ReadySocket() {
        // Reachable by a game that runs as another user.
        fs::permissions(dir_.path, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
        path_ = (dir_.path / "notify").string();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path_.size() >= sizeof addr.sun_path) throw std::runtime_error("socket path too long: " + path_);
        path_.copy(addr.sun_path, path_.size());
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(path_.c_str(), 0666) != 0)
            throw std::runtime_error("cannot make the socket " + path_);
    }
    ~ReadySocket() { close(fd_); }
    ReadySocket(const ReadySocket&) = delete;
    ReadySocket& operator=(const ReadySocket&) = delete;
    Env env(Env base) const {
        base["NOTIFY_SOCKET"] = path_;
        return base;
    }
    // Whether READY=1 came within `seconds` (a bound against a hang only).
    bool wait(int seconds = 120) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
            pollfd p{fd_, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            if (poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
            char buf[256];
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n > 0 && std::string(buf, static_cast<size_t>(n)) == "READY=1") return true;
        }
        return false;
    }

private:
    TempDir dir_;
    std::string path_;
    int fd_ = -1;
};

struct Outcome {
    int code;
    std::string out, err;
};

Outcome run(const std::string& bin, const std::vector<std::string>& args, const std::string& input = "",
            const Env& env = {}, const std::function<void()>& inChild = {}) {
    Child c(bin, args, input, env, inChild);
    int code = c.wait();
    return {code, c.out(), c.err()};
}

// The environment of a machine with no display at all: SDL finds no display
// server and is left with drivers that show nothing.
const Env kNoDisplay = {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Width and height from a PNG file's header, or {0, 0} when it is not one.
std::pair<int, int> pngSize(const fs::path& p) {
    std::string d = slurp(p);
    if (d.size() < 24 || d.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(d[at]) << 24) | (static_cast<unsigned char>(d[at + 1]) << 16) |
               (static_cast<unsigned char>(d[at + 2]) << 8) | static_cast<unsigned char>(d[at + 3]);
    };
    return {be(16), be(20)};
}

// Waits until `cond` holds, or `seconds` have passed; whether it holds.
bool waitUntil(const std::function<bool()>& cond, int seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!cond() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return cond();
}

// Every regular file below `root` with its content.
std::map<std::string, std::string> filesIn(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = slurp(e.path());
    return out;
}

// The names of the files that two listings hold differently, or "".
std::string changedFiles(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string out;
    for (const auto& [name, text] : a)
        if (!b.count(name) || b.at(name) != text) out += name + " ";
    for (const auto& [name, text] : b)
        if (!a.count(name)) out += name + " ";
    return out;
}

// Limits for a child, as `prlimit` sets them.
std::function<void()> limit(int resource, rlim_t soft, rlim_t hard) {
    return [=] {
        rlimit r{soft, hard};
        if (setrlimit(resource, &r) != 0) _exit(125);
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    };
}

// A pipe whose reader has gone: a write to it fails (or raises SIGPIPE).
struct ClosedPipe {
    int fds[2] = {-1, -1};
    ClosedPipe() {
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        close(fds[0]);
    }
    ~ClosedPipe() { close(fds[1]); }
    // Run in a child: makes `fd` (1 or 2) write into it.
    std::function<void()> as(int fd) const {
        int w = fds[1];
        return [w, fd] { dup2(w, fd); };
    }
};

// The driver run a command at a time, on a script that stays open: what it
// prints is read back as it comes, so each step waits for the last.
class DriverSession {
public:
    explicit DriverSession(const fs::path& dataDir) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        errPath_ = dir_.path / "stderr";
        pid_ = fork();
        if (pid_ == 0) {
            int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err, 2);
            execl(ZUMBRIX_DRIVER_BIN, ZUMBRIX_DRIVER_BIN, "--data-dir", dataDir.c_str(), nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~DriverSession() {
        if (in_ >= 0) close(in_);
        close(out_);
        if (!done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Sends `commands`; what it prints up to and with the line `last` (or
    // all it printed when it ends, or after a minute).
    std::string ask(const std::string& commands, const std::string& last) {
        if (write(in_, commands.data(), commands.size()) != static_cast<ssize_t>(commands.size())) return "";
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            size_t at = buffer_.find("\n" + last + "\n");
            if (buffer_.rfind(last + "\n", 0) == 0) at = 0;
            else if (at != std::string::npos) at += 1;
            if (at != std::string::npos) {
                std::string got = buffer_.substr(0, at + last.size() + 1);
                buffer_.erase(0, got.size());
                return got;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[4096];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) break;
            buffer_.append(buf, static_cast<size_t>(n));
        }
        return std::exchange(buffer_, "");
    }
    // Ends the script; the exit code, or -1 when it did not end in time.
    int finish() {
        close(in_);
        in_ = -1;
        int code = exitCodeWithin(pid_, 60);
        done_ = code >= 0;
        return code;
    }
    std::string err() const { return slurp(errPath_); }
    pid_t pid() const { return pid_; }

private:
    TempDir dir_;
    fs::path errPath_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool done_ = false;
    std::string buffer_;
};

// ------------------------------------------------------------- in process

TEST(Setup, ReadsOptions) {
    auto parse = [](std::vector<std::string> args, bool driver) {
        args.insert(args.begin(), "prog");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return app::parseOptions(static_cast<int>(argv.size()), argv.data(), driver);
    };
    app::Options o = parse({"--data-dir", "d", "--settings", "s.json", "--content", "c"}, false);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.settingsFile, "s.json");
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_TRUE(parse({"--help"}, false).help);
    app::Options d = parse({"--strict", "script.txt"}, true);
    EXPECT_TRUE(d.strict);
    EXPECT_EQ(d.script, "script.txt");

    struct Bad {
        std::vector<std::string> args;
        bool driver;
        const char* reason;
    } bad[] = {
        {{"--data-dir"}, false, "needs a value"},
        {{"--settings", ""}, false, "needs a value"},
        {{"--frobnicate"}, false, "unknown option --frobnicate"},
        {{"script.txt"}, false, "unknown option script.txt"},
        {{"--strict"}, false, "unknown option --strict"},
        {{"a.txt", "b.txt"}, true, "unknown option b.txt"},
    };
    for (const auto& b : bad) {
        try {
            parse(b.args, b.driver);
            ADD_FAILURE() << b.reason << ": accepted";
        } catch (const app::SetupError& e) {
            EXPECT_NE(std::string(e.what()).find(b.reason), std::string::npos) << e.what();
        }
    }
}

TEST(Setup, SettingsFilesAreObjectsOfStrings) {
    TempDir t;
    auto good = app::readSettingsFile(t.write("good.json", "{\n // a comment\n \"socialPage\": \"https://x\"}"));
    EXPECT_EQ(good.at("socialPage"), "https://x");

    struct Bad {
        const char* text;
        const char* reason;
    } bad[] = {
        {"{not json", "is not valid JSON"},
        {"[\"a\"]", "must hold one JSON object"},
        {"{\"masterPin\": 1234}", "the value of \"masterPin\" must be a string"},
        {"", "is not valid JSON"},
    };
    for (const auto& b : bad) {
        std::string path = t.write("bad.json", b.text);
        try {
            app::readSettingsFile(path);
            ADD_FAILURE() << b.text << ": accepted";
        } catch (const app::SetupError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(b.reason), std::string::npos) << what;
            EXPECT_NE(what.find(path), std::string::npos) << what;
        }
    }
    EXPECT_THROW(app::readSettingsFile((t.path / "missing.json").string()), app::SetupError);
}

TEST(Setup, LaterSettingsFilesWinAndAMissingUserFileIsSkipped) {
    TempDir t;
    t.write("content/settings.json", R"({"a": "content", "b": "content"})");
    std::string user = t.write("user.json", R"({"b": "user", "c": "user"})");
    std::string cli = t.write("cli.json", R"({"c": "cli"})");
    auto lib = std::make_shared<zx::Library>();
    auto rt = app::makeRuntime(lib, (t.path / "content").string(), (t.path / "data/deep").string(),
                               {(t.path / "absent.json").string(), user}, cli);
    EXPECT_EQ(rt->setting("a"), "content");
    EXPECT_EQ(rt->setting("b"), "user");
    EXPECT_EQ(rt->setting("c"), "cli");
    EXPECT_TRUE(fs::is_directory(t.path / "data/deep"));  // made when missing
    rt.reset();

    std::string file = t.write("plainfile", "x");
    EXPECT_THROW(app::makeRuntime(lib, (t.path / "content").string(), file, {}, ""), app::SetupError);
}

TEST(Setup, ARefusedScoreServerIsDropped) {
    TempDir t;
    auto lib = std::make_shared<zx::Library>();
    const struct {
        const char* value;
        const char* kept;
    } cases[] = {{"https://scores.example.org/", "https://scores.example.org/"},
                 {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                 {"http://scores.example.org", ""},
                 {"https://scores.example.org/x?y", ""}};
    for (const auto& c : cases) {
        nlohmann::json j = {{"scoreServer", c.value}};
        std::string cli = t.write("cli.json", j.dump());
        auto rt = app::makeRuntime(lib, (t.path / "content").string(), (t.path / "data").string(), {}, cli);
        EXPECT_EQ(rt->setting("scoreServer"), c.kept) << c.value;
    }
}

// A refused store page is reported once, as text that cannot forge a line,
// and then treated as no store page at all.
TEST(Setup, ARefusedStorePageIsReportedOnceAndDropped) {
    TempDir t;
    auto lib = std::make_shared<zx::Library>();
    const struct {
        const char* value;
        const char* kept;
    } cases[] = {{"https://example.org/zumbrix", "https://example.org/zumbrix"},
                 {"", ""},
                 {"javascript:alert(1)", ""},
                 {"file:///etc/passwd", ""},
                 {"https://example.org/a b", ""},
                 {"itms-apps://x\nerror: forged", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        nlohmann::json j = {{"storePage", c.value}};
        std::string cli = t.write("cli.json", j.dump());
        testing::internal::CaptureStderr();
        auto rt = app::makeRuntime(lib, (t.path / "content").string(), (t.path / "data").string(), {}, cli);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rt->setting("storePage"), c.kept);
        bool refused = *c.value && !*c.kept;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), refused ? 1 : 0) << err;
        if (refused) {
            EXPECT_NE(err.find("the setting storePage"), std::string::npos) << err;
        }
    }
}

TEST(Setup, DataAndConfigFollowXdg) {
    std::optional<std::string> oldHome, oldData, oldConfig;
    if (const char* v = getenv("HOME")) oldHome = v;
    if (const char* v = getenv("XDG_DATA_HOME")) oldData = v;
    if (const char* v = getenv("XDG_CONFIG_HOME")) oldConfig = v;

    setenv("HOME", "/home/kid", 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(app::defaultDataDir(), "/home/kid/.local/share/zumbrix");
    EXPECT_EQ(app::userSettingsFile(), "/home/kid/.config/zumbrix/settings.json");
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(app::defaultDataDir(), "/xdg/data/zumbrix");
    EXPECT_EQ(app::userSettingsFile(), "/xdg/config/zumbrix/settings.json");
    // Relative locations are not valid XDG directories and are ignored.
    setenv("XDG_DATA_HOME", "rel/data", 1);
    EXPECT_EQ(app::defaultDataDir(), "/home/kid/.local/share/zumbrix");

    auto restore = [](const char* k, const std::optional<std::string>& v) {
        if (v)
            setenv(k, v->c_str(), 1);
        else
            unsetenv(k);
    };
    restore("HOME", oldHome);
    restore("XDG_DATA_HOME", oldData);
    restore("XDG_CONFIG_HOME", oldConfig);
}

// The installation's settings file lies in etc/ of the program's prefix, as
// installed, and in /etc for a program under /usr (the package's).
TEST(Setup, TheInstallationsSettingsLieInItsPrefix) {
    const struct {
        const char* programDir;
        const char* file;
    } cases[] = {
        {"/usr/games", "/etc/zumbrix/settings.json"},
        {"/usr/bin", "/etc/zumbrix/settings.json"},
        {"/games", "/etc/zumbrix/settings.json"},
        {"/usr/local/games", "/usr/local/etc/zumbrix/settings.json"},
        {"/home/kid/.local/games", "/home/kid/.local/etc/zumbrix/settings.json"},
        {"/opt/zumbrix/games", "/opt/zumbrix/etc/zumbrix/settings.json"},
        {"/usr/../usr/games", "/etc/zumbrix/settings.json"},
        // The build tree: a place where nothing puts one.
        {"/src/zumbrix/build/app", "/src/zumbrix/build/etc/zumbrix/settings.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::installationSettingsFileBeside(c.programDir), c.file) << c.programDir;
}

// The content's defaults, the installation's file, the user's file and
// --settings, later ones winning; a missing file is skipped, a bad one stops
// the start naming the file.
TEST(Setup, SettingsFilesApplyInOrderAndOnlyMissingOnesAreSkipped) {
    using Make = std::function<void(const fs::path&)>;
    auto file = [](std::string text) -> Make { return [text](const fs::path& p) { std::ofstream(p) << text; }; };
    const Make nothing = [](const fs::path&) {};
    const Make layers = file(R"({"a": "etc", "b": "etc", "c": "etc"})");
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        Make etc;
        std::optional<std::string> user, cli;
        std::map<std::string, std::string> want;  // a, b, c, d
        const char* error = nullptr;              // in the SetupError, with the installation's file named
    } cases[] = {
        {"all four", layers, R"({"b": "user", "c": "user"})", R"({"c": "cli"})",
         {{"a", "etc"}, {"b", "user"}, {"c", "cli"}, {"d", "content"}}},
        {"no installation's file", nothing, R"({"b": "user"})", none,
         {{"a", "content"}, {"b", "user"}, {"c", "content"}, {"d", "content"}}},
        {"a link to nowhere", [](const fs::path& p) { fs::create_symlink("nowhere.json", p); }, none, none,
         {{"a", "content"}, {"b", "content"}, {"c", "content"}, {"d", "content"}}},
        {"only the installation's", layers, none, none, {{"a", "etc"}, {"b", "etc"}, {"c", "etc"}, {"d", "content"}}},
        {"an empty object", file("{}"), none, none,
         {{"a", "content"}, {"b", "content"}, {"c", "content"}, {"d", "content"}}},
        {"bad JSON", file("{\"a\": "), R"({"b": "user"})", none, {}, "is not valid JSON"},
        {"not an object", file("[\"a\"]"), none, none, {}, "must hold one JSON object"},
        {"a value that is not a string", file(R"({"a": 1})"), none, none, {}, "the value of \"a\" must be a string"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, none, none, {}, "cannot read settings file"},
        // There, but what it is cannot even be told: said, not skipped.
        {"a loop of links", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, none, none, {},
         "cannot read settings file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        t.write("content/settings.json", R"({"a": "content", "b": "content", "c": "content", "d": "content"})");
        const fs::path etc = t.path / "prefix/etc/zumbrix/settings.json";
        fs::create_directories(etc.parent_path());
        c.etc(etc);
        std::string user = c.user ? t.write("user.json", *c.user) : (t.path / "no-user.json").string();
        std::string cli = c.cli ? t.write("cli.json", *c.cli) : "";
        auto make = [&] {
            return app::makeRuntime(std::make_shared<zx::Library>(), (t.path / "content").string(),
                                    (t.path / "data").string(), {etc.string(), user}, cli);
        };
        if (c.error) {
            try {
                make();
                ADD_FAILURE() << "accepted";
            } catch (const app::SetupError& e) {
                std::string what = e.what();
                EXPECT_NE(what.find(c.error), std::string::npos) << what;
                EXPECT_NE(what.find(etc.string()), std::string::npos) << what;
            }
            continue;
        }
        auto rt = make();
        for (const auto& [key, value] : c.want) EXPECT_EQ(rt->setting(key), value) << key;
    }
}

// ------------------------------------------------------------ the program

TEST(Program, HelpListsTheOptions) {
    Outcome r = run(ZUMBRIX_BIN, {"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* opt : {"--data-dir DIR", "--settings FILE", "--content DIR", "--help"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

TEST(Program, BothProgramsTellTheirVersion) {
    EXPECT_TRUE(std::regex_match(std::string(app::version()), std::regex(R"(\d+\.\d+\.\d+)"))) << app::version();
    for (const auto& [bin, name] : {std::pair{ZUMBRIX_BIN, "zumbrix"}, std::pair{ZUMBRIX_DRIVER_BIN, "zumbrix-driver"}}) {
        Outcome r = run(bin, {"--version"}, "", kNoDisplay);
        EXPECT_EQ(r.code, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out, std::string(name) + " " + app::version() + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_NE(run(bin, {"--help"}).out.find("--version"), std::string::npos) << name;
    }
}

// The installed program reads the installation's settings in its prefix
// between the content's and the user's: a copy of it in a prefix of its own
// shows which file won by what it reports at start-up (no display, so it
// then stops with 1), and a bad file there stops it with 2.
TEST(Program, ReadsTheInstallationsSettingsBetweenTheContentsAndTheUsers) {
    TempDir t;
    fs::path prefix = t.path / "prefix", etc = prefix / "etc/zumbrix/settings.json";
    fs::create_directories(prefix / "games");
    fs::copy_file(ZUMBRIX_BIN, prefix / "games/zumbrix");
    const std::string refused = R"j({"storePage": "javascript:alert(1)"})j", fine = R"({"storePage": "https://example.org"})";
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        std::optional<std::string> etc, user, cli;
        int code;
        bool refused;  // the store page that won was the refused one
    } cases[] = {
        {"no installation's file", none, none, none, 1, false},
        {"the installation's file is read", refused, none, none, 1, true},
        {"the user's wins over it", refused, fine, none, 1, false},
        {"it wins over nothing of the user's", fine, refused, none, 1, true},
        {"--settings wins over both", refused, refused, fine, 1, false},
        {"a bad one stops the start", "{\"storePage\": ", fine, fine, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(etc, ec);
        if (c.etc) t.write("prefix/etc/zumbrix/settings.json", *c.etc);
        fs::remove_all(t.path / "config", ec);
        if (c.user) t.write("config/zumbrix/settings.json", *c.user);
        std::vector<std::string> args = {"--content", ZX_CONTENT_DIR, "--data-dir", (t.path / "data").string()};
        if (c.cli) args.insert(args.end(), {"--settings", t.write("cli.json", *c.cli)});
        Env env = kNoDisplay;
        env["XDG_CONFIG_HOME"] = (t.path / "config").string();
        Outcome r = run((prefix / "games/zumbrix").string(), args, "", env);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err.find("the setting storePage") != std::string::npos, c.refused) << r.err;
        if (c.code == 2) {
            EXPECT_EQ(r.err.rfind("zumbrix: settings file " + etc.string() + " is not valid JSON", 0), 0u) << r.err;
            EXPECT_EQ(lines(r.err), 1) << r.err;
        }
    }
}

TEST(Program, ABadSettingsFileFailsWithOneClearLine) {
    TempDir t;
    std::string path = t.write("settings.json", "{\"socialPage\": ");
    Outcome r = run(ZUMBRIX_BIN, {"--settings", path, "--data-dir", (t.path / "data").string()}, "", kNoDisplay);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind("zumbrix: settings file " + path + " is not valid JSON", 0), 0u) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;

    Outcome missing = run(ZUMBRIX_BIN, {"--settings", (t.path / "none.json").string()}, "", kNoDisplay);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot read settings file"), std::string::npos) << missing.err;

    Outcome unknown = run(ZUMBRIX_BIN, {"--fullscreen"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("unknown option --fullscreen"), std::string::npos) << unknown.err;
}

TEST(Program, TheRendererCanBeChosenAndABadChoiceFailsWithOneClearLine) {
    EXPECT_NE(run(ZUMBRIX_BIN, {"--help"}).out.find("ZUMBRIX_RENDERER"), std::string::npos);
    TempDir t;
    Env env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"ZUMBRIX_RENDERER", "fast"}};
    Outcome r = run(ZUMBRIX_BIN, {"--data-dir", t.path.string()}, "", env);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zumbrix: ZUMBRIX_RENDERER must be software, gpu or auto, not \"fast\"\n");
}

TEST(Program, WithoutADisplayFailsWithOneClearLine) {
    TempDir t;
    Env forcedX11 = kNoDisplay;
    forcedX11["SDL_VIDEODRIVER"] = "x11";
    for (const Env& env : {kNoDisplay, forcedX11}) {
        Outcome r = run(ZUMBRIX_BIN, {"--data-dir", t.path.string()}, "", env);
        EXPECT_EQ(r.code, 1);
        size_t at = r.err.find("zumbrix: cannot open a window: no display available");
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n', at), r.err.size() - 1) << r.err;  // one line, the last
    }
}

TEST(Program, SignalsEndItCleanlyWithTheStoresWritten) {
    // SIGXCPU: the CPU time limit set for it ran out.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGXCPU}) {
        TempDir t;
        ReadySocket ready;
        Child c(ZUMBRIX_BIN, {"--data-dir", t.path.string()}, "",
                ready.env({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}));
        // The first frame writes the first-run defaults of the main store.
        ASSERT_TRUE(ready.wait()) << c.err();
        ASSERT_TRUE(fs::exists(t.path / "zumbrix.json")) << c.err();
        c.signal(sig);
        EXPECT_EQ(c.wait(30), 0) << "signal " << sig << ": " << c.err();
        EXPECT_EQ(c.err().find("Error"), std::string::npos) << c.err();
        EXPECT_TRUE(nlohmann::json::parse(slurp(t.path / "zumbrix.json")).is_object());
    }
}

const Env kDummy = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};

TEST(Program, ASecondCopyOnTheSameDataDirectoryRefusesAndTheFirstLosesNothing) {
    TempDir t;
    std::string dir = (t.path / "data").string();
    ReadySocket ready;
    Child first(ZUMBRIX_BIN, {"--data-dir", dir}, "", ready.env(kDummy));
    // Past the first frame, which writes the first-run defaults.
    ASSERT_TRUE(ready.wait()) << first.err();
    std::string before = slurp(t.path / "data/zumbrix.json");

    const std::string busy = "Zumbrix is already running with the data directory " + dir + "\n";
    Outcome second = run(ZUMBRIX_BIN, {"--data-dir", dir}, "", kDummy);
    EXPECT_EQ(second.code, 3);
    EXPECT_EQ(second.err, "zumbrix: " + busy);
    // A driver on that directory would play a round over the first copy's.
    Outcome driver = run(ZUMBRIX_DRIVER_BIN, {"--data-dir", dir}, "until home\nstore zumbrix\n");
    EXPECT_EQ(driver.code, 3);
    EXPECT_EQ(driver.err, "zumbrix-driver: " + busy);
    EXPECT_EQ(driver.out, "");
    EXPECT_EQ(run(ZUMBRIX_DRIVER_BIN, {}, "label\n").code, 0);  // its own directory is free
    EXPECT_EQ(slurp(t.path / "data/zumbrix.json"), before);

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(30), 0) << first.err();
    Outcome after = run(ZUMBRIX_DRIVER_BIN, {"--data-dir", dir}, "label\n");
    EXPECT_EQ(after.code, 0) << after.err;
}

// Past a file-size limit a write fails like any other: "not saved", the file
// keeps what it held, no temporary file stays, and the game plays on.
TEST(Program, AFileSizeLimitFailsSavesAndTheGamePlaysOn) {
    const auto underLimit = limit(RLIMIT_FSIZE, 2000, 2000);
    {
        SCOPED_TRACE("the driver");
        TempDir t;
        const fs::path data = t.path / "data";
        ASSERT_EQ(run(ZUMBRIX_DRIVER_BIN, {"--data-dir", data.string()}, "until home\n").code, 0);
        auto store = nlohmann::json::parse(slurp(data / "zumbrix.json"));
        store["pad"] = std::string(4000, 'x');  // now larger than the limit
        std::ofstream(data / "zumbrix.json") << store.dump();
        const auto before = filesIn(data);
        Outcome r = run(ZUMBRIX_DRIVER_BIN, {"--data-dir", data.string()},
                        "until home\npress btnMute\ntree btnMute\nlabel\n", {}, underLimit);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "btnMute [SoundSwitch] frame 2/2\n  (unnamed) [SoundSwitchShade] frame 1/2 \"up\"\nhome\n");
        EXPECT_NE(r.err.find("zumbrix: store 'zumbrix' not saved: cannot write " + (data / "zumbrix.json.tmp-").string()),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        EXPECT_EQ(changedFiles(filesIn(data), before), "");
    }
    {
        SCOPED_TRACE("the program");
        TempDir t;
        const fs::path data = t.path / "data";
        // Its first start writes the main store, but not the larger homework list.
        Child game(ZUMBRIX_BIN, {"--data-dir", data.string()}, "", kDummy, underLimit);
        EXPECT_TRUE(waitUntil([&] { return game.err().find("store 'homeworks43' not saved") != std::string::npos; }))
            << game.err();
        game.signal(SIGTERM);
        EXPECT_EQ(game.wait(30), 0) << game.err();
        EXPECT_NE(game.err().find("File too large"), std::string::npos) << game.err();
        EXPECT_TRUE(nlohmann::json::parse(slurp(data / "zumbrix.json")).is_object());
        EXPECT_FALSE(fs::exists(data / "homeworks43.json"));
        for (const auto& [name, text] : filesIn(data)) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
}

// A reader that went away never ends the game or the driver with SIGPIPE:
// the program plays on without its log, the driver stops with a clear line,
// both with their stores written.
TEST(Program, AClosedOutputPipeEndsNothingBySignal) {
    {
        SCOPED_TRACE("the driver's output");
        TempDir t;
        ClosedPipe out;
        Outcome r = run(ZUMBRIX_DRIVER_BIN, {"--data-dir", (t.path / "data").string()},
                        "until home\nlabel\npress btnMute\nlabel\n", {}, out.as(1));
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.err, "zumbrix-driver: cannot write to standard output (Broken pipe); stopping at line 2\n");
        auto store = nlohmann::json::parse(slurp(t.path / "data/zumbrix.json"));
        EXPECT_FALSE(store.contains("mute"));  // the press after it never ran
    }
    {
        SCOPED_TRACE("the program's standard error");
        TempDir t;
        const fs::path data = t.path / "data";
        fs::create_directories(data);
        std::ofstream(data / "zumbrix.json") << "not json";  // said on standard error at start
        ClosedPipe err;
        Child game(ZUMBRIX_BIN, {"--data-dir", data.string()}, "", kDummy, err.as(2));
        EXPECT_TRUE(waitUntil([&] {
            std::string text = slurp(data / "zumbrix.json");
            return nlohmann::json::accept(text) && nlohmann::json::parse(text).contains("total");
        }));
        game.signal(SIGTERM);
        EXPECT_EQ(game.wait(30), 0);
    }
}

// Paths that are not regular files are refused without being read: a FIFO
// would block the start for ever.
TEST(Program, SettingsAndScriptsThatAreNotRegularFilesAreRefused) {
    TempDir t;
    fs::create_directory(t.path / "dir.json");
    ASSERT_EQ(mkfifo((t.path / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* bin;
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {ZUMBRIX_BIN, {"--settings", (t.path / "dir.json").string()}, "cannot read settings file " + (t.path / "dir.json").string() + ": is a directory, not a regular file"},
        {ZUMBRIX_BIN, {"--settings", (t.path / "fifo").string()}, "is a FIFO, not a regular file"},
        {ZUMBRIX_BIN, {"--settings", "/dev/zero"}, "/dev/zero: is a character device, not a regular file"},
        {ZUMBRIX_DRIVER_BIN, {"--settings", (t.path / "dir.json").string()}, "is a directory, not a regular file"},
        {ZUMBRIX_DRIVER_BIN, {(t.path / "fifo").string()}, "cannot read script " + (t.path / "fifo").string() + ": is a FIFO"},
        {ZUMBRIX_DRIVER_BIN, {"/dev/zero"}, "cannot read script /dev/zero: is a character device"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--data-dir", (t.path / "data").string()});
        Outcome r = run(c.bin, args, "", kNoDisplay);
        EXPECT_EQ(r.code, 2) << c.reason << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err), 1) << r.err;
    }
}

TEST(Program, ContentThatIsNotWhatTheLoaderExpectsFailsAtStart) {
    struct Case {
        std::string json;
        const char* reason;
    } cases[] = {
        {"[1, 2]", "must hold one JSON object"},
        {R"({"symbols": {"MainTimeline": 5}})", "main.json"},
        {R"({"symbols": {"MainTimeline": {"children": [{"symbol": 3}]}}})", "main.json"},
        {R"({"fonts": 5})", "main.json"},
        {R"({"art": {"a": [{"rect": "wide"}]}})", "main.json"},
        {"{\"symbols\": " + std::string(200, '[') + std::string(200, ']') + "}", "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        TempDir t;
        t.write("content/library/main.json", c.json);
        for (const char* bin : {ZUMBRIX_DRIVER_BIN, ZUMBRIX_BIN}) {
            Outcome r = run(bin, {"--content", (t.path / "content").string(), "--data-dir", (t.path / "data").string()},
                            "label\n", kNoDisplay);
            EXPECT_EQ(r.code, 2) << c.json << ": " << r.err;
            EXPECT_NE(r.err.find("cannot load the content"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
            EXPECT_EQ(lines(r.err), 1) << r.err;
        }
    }
}

// Copies of the program and the driver in PREFIX/bin find their content in
// PREFIX/share/zumbrix/content, also when started through a link; --content
// overrides it; a content directory that is missing or cannot be read stops
// them with one clear line and exit code 2, without looking anywhere else.
TEST(Program, FindsItsContentBesideItselfUnlessNamed) {
    const bool root = geteuid() == 0;
    TempDir t;
    fs::path prefix = t.path / "prefix", content = prefix / "share/zumbrix/content";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "games");
    fs::copy_file(ZUMBRIX_DRIVER_BIN, prefix / "bin/zumbrix-driver");
    fs::copy_file(ZUMBRIX_BIN, prefix / "bin/zumbrix");
    fs::create_symlink(prefix / "bin/zumbrix-driver", prefix / "games/zumbrix-driver");
    const std::string driver = (prefix / "bin/zumbrix-driver").string(), game = (prefix / "bin/zumbrix").string();
    auto install = [&] {
        fs::create_directories(content.parent_path());
        fs::copy(ZX_CONTENT_DIR, content, fs::copy_options::recursive);
    };
    auto bad = [&] {
        fs::create_directories(content / "library");
        std::ofstream(content / "library/main.json") << "[1, 2]";
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string bin;
        std::vector<std::string> args;
        int code;
        std::string said;  // on stderr, or "home" on stdout when it played
        bool asNobody = false;
    } cases[] = {
        {"installed", install, driver, {}, 0, "home"},
        {"started through a link", install, (prefix / "games/zumbrix-driver").string(), {}, 0, "home"},
        {"named over a bad one beside", bad, driver, {"--content", ZX_CONTENT_DIR}, 0, "home"},
        {"nothing beside", [] {}, driver, {}, 2, "no content at " + content.string() + " (name the content"},
        {"nothing beside, the game", [] {}, game, {}, 2, "no content at " + content.string()},
        {"named but missing", install, driver, {"--content", (t.path / "nowhere").string()}, 2,
         "no content at " + (t.path / "nowhere").string()},
        {"a file, not a directory", [&] { fs::create_directories(content.parent_path()); std::ofstream(content) << "x"; },
         driver, {}, 2, "the content " + content.string() + " is not a directory"},
        {"no library in it", [&] { fs::create_directories(content); }, driver, {}, 2, "no content library at"},
        {"may not be read", [&] { install(); fs::permissions(content, fs::perms::none); }, driver, {}, 2,
         "cannot read the content at " + (content / "library").string() + ": Permission denied", true},
        {"may not be read, the game", [&] { install(); fs::permissions(content, fs::perms::none); }, game, {}, 2,
         "cannot read the content at", true},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        fs::permissions(content, fs::perms::owner_all, ec);
        fs::remove_all(content, ec);
        c.make();
        Env env = kNoDisplay;
        fs::path data = t.path / "data";
        fs::create_directories(data);
        if (c.asNobody && root) {
            // Root reads any directory: run as nobody instead.
            for (fs::path p = prefix; p != t.path.parent_path(); p = p.parent_path())
                fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
            ASSERT_EQ(chown(data.c_str(), 65534, 65534), 0);
            env[kRunAs] = "65534";
            env["HOME"] = data.string();
        }
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data.string()});
        Outcome r = run(c.bin, args, "until home\nlabel\n", env);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
        if (c.code == 0) {
            EXPECT_EQ(r.out, "home\n") << c.what << ": " << r.err;
        } else {
            EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
            EXPECT_EQ(lines(r.err), 1) << c.what << ": " << r.err;
        }
        fs::remove_all(data, ec);
    }
    std::error_code ec;
    fs::permissions(content, fs::perms::owner_all, ec);
}

// The desktop icon is the content's AppIcon, as PNG at a given size and as
// SVG made of vectors (no picture inside), so it stays sharp at any size.
TEST(Icon, IsDrawnFromTheContentAsPngAndScalableSvg) {
    TempDir t;
    for (int size : {48, 512}) {
        fs::path png = t.path / ("icon" + std::to_string(size) + ".png");
        Outcome r = run(ZUMBRIX_ICON_BIN, {ZX_CONTENT_DIR, png.string(), std::to_string(size)});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(pngSize(png), (std::pair<int, int>(size, size)));
    }
    fs::path svg = t.path / "icon.svg";
    Outcome r = run(ZUMBRIX_ICON_BIN, {ZX_CONTENT_DIR, svg.string(), "512"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::string text = slurp(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("<path"), std::string::npos);
    EXPECT_EQ(text.find("<image"), std::string::npos);

    t.write("bare/library/main.json", R"({"symbols": {"MainTimeline": {}}})");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{ZX_CONTENT_DIR, (t.path / "x.png").string(), "8"}, 2, "SIZE must lie between 16 and 4096"},
        {{ZX_CONTENT_DIR, (t.path / "x.gif").string(), "48"}, 2, "end in .png or .svg"},
        {{(t.path / "bare").string(), (t.path / "x.png").string(), "48"}, 1, "AppIcon"},
        {{ZX_CONTENT_DIR, (t.path / "no/such/dir/x.png").string(), "48"}, 1, "cannot write"},
    };
    for (const auto& c : cases) {
        Outcome bad = run(ZUMBRIX_ICON_BIN, c.args);
        EXPECT_EQ(bad.code, c.code) << c.said << ": " << bad.err;
        EXPECT_NE(bad.err.find(c.said), std::string::npos) << bad.err;
    }
}

// The window's icon is the same art as the desktop's, drawn at start-up as
// the surface that SDL gives the window manager.
TEST(Icon, TheWindowsIconIsTheDesktopsArt) {
    TempDir t;
    const int size = 128;
    fs::path png = t.path / "icon.png";
    ASSERT_EQ(run(ZUMBRIX_ICON_BIN, {ZX_CONTENT_DIR, png.string(), std::to_string(size)}).code, 0);
    cairo_surface_t* desktop = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(desktop), CAIRO_STATUS_SUCCESS);

    auto lib = app::loadContent(ZX_CONTENT_DIR);
    zx::FontBook fonts(*lib);
    std::string why;
    app::SurfacePtr icon = app::appIconSurface(lib, fonts, size, why);
    ASSERT_TRUE(icon) << why;
    EXPECT_EQ(icon->w, size);
    EXPECT_EQ(icon->h, size);
    ASSERT_EQ(icon->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    auto pixel = [&](int x, int y) {
        return static_cast<const uint32_t*>(icon->pixels)[y * icon->pitch / 4 + x];
    };
    EXPECT_EQ(pixel(2, 2) >> 24, 0u);       // outside the rounded tile
    EXPECT_EQ(pixel(size / 2, size - 24) >> 24, 255u);  // on it
    // The PNG holds the same pixels, premultiplied.
    const auto* data = cairo_image_surface_get_data(desktop);
    const int stride = cairo_image_surface_get_stride(desktop);
    int differ = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t want = reinterpret_cast<const uint32_t*>(data + y * stride)[x], got = pixel(x, y);
            uint32_t a = got >> 24;
            bool same = (want >> 24) == a;
            for (int shift : {0, 8, 16})
                same = same && std::abs(static_cast<int>((want >> shift) & 0xFF) -
                                        static_cast<int>((((got >> shift) & 0xFF) * a + 127) / 255)) <= 1;
            differ += same ? 0 : 1;
        }
    EXPECT_EQ(differ, 0);
    cairo_surface_destroy(desktop);

    auto bare = std::make_shared<zx::Library>();
    zx::FontBook noFonts(*bare);
    EXPECT_FALSE(app::appIconSurface(bare, noFonts, size, why));
    EXPECT_NE(why.find("AppIcon"), std::string::npos) << why;
}

// Stores that are damaged, odd or out of reach: the driver and the windowed
// program start, play and end without a crash or a hang.
TEST(Program, OddStoresNeverCrashOrHangTheGame) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const fs::path& data, const fs::path& root)> make;
        int g1;  // as the driver then shows the store
        bool unsearchable = false;
    } cases[] = {
        {"a loop of links", [](const fs::path& d, const fs::path&) { fs::create_symlink("zumbrix.json", d / "zumbrix.json"); }, 0},
        {"50,000 nested arrays",
         [](const fs::path& d, const fs::path&) {
             std::ofstream(d / "zumbrix.json") << "{\"g1\": 4, \"x\": " << std::string(50000, '[') << std::string(50000, ']') << "}";
         },
         0},
        {"a FIFO", [](const fs::path& d, const fs::path&) { mkfifo((d / "zumbrix.json").c_str(), 0600); }, 0},
        {"a link to /dev/zero", [](const fs::path& d, const fs::path&) { fs::create_symlink("/dev/zero", d / "zumbrix.json"); }, 0},
        {"a best that is text",
         [](const fs::path& d, const fs::path&) { std::ofstream(d / "zumbrix.json") << R"({"g1": "abc", "total": "x"})"; }, 0},
        {"a link to a regular file",
         [](const fs::path& d, const fs::path& r) {
             std::ofstream(r / "synced.json") << R"({"g1": 7})";
             fs::create_symlink(r / "synced.json", d / "zumbrix.json");
         },
         7},
        {"a directory without search permission", [](const fs::path&, const fs::path&) {}, 0, true},
    };
    for (const auto& c : cases) {
        TempDir t;
        fs::path data = t.path / "data";
        fs::create_directory(data);
        c.make(data, t.path);
        Env env = kDummy;
        if (c.unsearchable) {
            if (root) {
                // Root searches any directory: play as nobody instead.
                fs::permissions(t.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
                ASSERT_EQ(chown(data.c_str(), 65534, 65534), 0);
                env[kRunAs] = "65534";
                env["HOME"] = data.string();
            }
            chmod(data.c_str(), 0600);
        }
        Outcome d = run(ZUMBRIX_DRIVER_BIN, {"--data-dir", data.string()}, "until home\nstore zumbrix\n", env);
        EXPECT_EQ(d.code, 0) << c.what << ": " << d.err;
        try {
            EXPECT_EQ(nlohmann::json::parse(d.out)["g1"], c.g1) << c.what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what() << "\n" << d.out;
        }

        ReadySocket ready;
        Child game(ZUMBRIX_BIN, {"--data-dir", data.string()}, "", ready.env(env));
        EXPECT_TRUE(ready.wait()) << c.what << ": " << game.err();
        game.signal(SIGTERM);
        EXPECT_EQ(game.wait(30), 0) << c.what << ": " << game.err();
        for (const std::string& out : {d.err, game.err()})
            for (const char* bad : {"runtime error", "Sanitizer", "Error in"})
                EXPECT_EQ(out.find(bad), std::string::npos) << c.what << ": " << out;
        chmod(data.c_str(), 0700);
    }
}

// ------------------------------------------------------------- the driver

TEST(Driver, ReachesHomePrintsTheTreeAndWritesPngs) {
    TempDir t;
    std::string script = "# to the home screen\n"
                         "until home\n"
                         "label\n"
                         "tree\n"
                         "png " + (t.path / "home.png").string() + "\n"
                         "png " + (t.path / "half.png").string() + " 0.5\n"
                         "sounds\n"
                         "errors\n";
    Outcome r = run(ZUMBRIX_DRIVER_BIN, {"--data-dir", (t.path / "data").string()}, script);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("home\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("[MainTimeline] frame 3/"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"home\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no errors"), std::string::npos) << r.out;
    EXPECT_EQ(pngSize(t.path / "home.png"), (std::pair<int, int>(480, 800)));
    EXPECT_EQ(pngSize(t.path / "half.png"), (std::pair<int, int>(240, 400)));
    EXPECT_TRUE(fs::exists(t.path / "data/zumbrix.json"));
}

// The mean colour of a box of a PNG file (in its pixels), or -1s when the
// file cannot be read.
std::array<double, 3> meanColour(const fs::path& png, int x, int y, int w, int h) {
    std::array<double, 3> mean{-1, -1, -1};
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x + w <= cairo_image_surface_get_width(s) &&
        y + h <= cairo_image_surface_get_height(s)) {
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        mean = {0, 0, 0};
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                uint32_t p;
                std::memcpy(&p, data + j * stride + i * 4, 4);
                for (int ch = 0; ch < 3; ++ch) mean[ch] += (p >> (16 - 8 * ch)) & 0xFF;
            }
        for (auto& m : mean) m /= static_cast<double>(w) * h;
    }
    cairo_surface_destroy(s);
    return mean;
}

// The preview pages' pictures are decoded when the browser shows them:
// netwait lets the page's picture arrive before png draws it.
TEST(Driver, NetwaitLetsAPreviewPictureArriveBeforePng) {
    TempDir t;
    std::string script = "until home\n"
                         "press btnChoose\n"
                         "press btnPic\n"
                         "press mcScreens.btnNext\n"
                         "png " + (t.path / "before.png").string() + "\n"
                         "netwait\n"
                         "png " + (t.path / "after.png").string() + " 2\n"
                         "errors\n";
    Outcome r = run(ZUMBRIX_DRIVER_BIN, {}, script);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("no errors"), std::string::npos) << r.out;
    // The inner part of the card of page 2 (stage 143..337 x 224..574), and
    // the same part of its picture (twice the card's size).
    auto before = meanColour(t.path / "before.png", 143, 224, 194, 350);
    auto after = meanColour(t.path / "after.png", 286, 448, 388, 700);
    auto picture = meanColour(fs::path(ZX_CONTENT_DIR) / "library/shell/previews/page02.png", 40, 40, 388, 700);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(after[ch], picture[ch], 4) << ch;
    // Drawn before it arrived, the card showed without it.
    EXPECT_GT(std::abs(before[0] - after[0]) + std::abs(before[1] - after[1]) + std::abs(before[2] - after[2]), 30);
}

// Whether the process's main thread is, or comes within a minute to be,
// blocked reading its standard input (as the kernel shows it).
bool waitsReadingStdin(pid_t pid) {
    const std::string want = std::to_string(SYS_read) + " 0x0 ";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (slurp("/proc/" + std::to_string(pid) + "/syscall").rfind(want, 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(Driver, ASignalEndsTheRunWithTheStoresWrittenBack) {
    TempDir t;
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        int err = open((t.path / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        execl(ZUMBRIX_DRIVER_BIN, ZUMBRIX_DRIVER_BIN, "--data-dir", (t.path / "data").c_str(), nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The script stays open: the driver answers its last line, then waits
    // for the next.
    const std::string script = "until home\nlabel\n";
    ASSERT_EQ(write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    std::string said;
    char buf[256];
    for (ssize_t n; said.find('\n') == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(said, "home\n");
    EXPECT_TRUE(waitsReadingStdin(pid));
    kill(pid, SIGHUP);
    int status = 0;
    waitpid(pid, &status, 0);
    close(in[1]);
    close(out[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
    EXPECT_NE(slurp(t.path / "stderr").find("zumbrix-driver: stopped by signal"), std::string::npos);
    EXPECT_TRUE(nlohmann::json::parse(slurp(t.path / "data/zumbrix.json")).is_object());
}

// A CPU time limit asks the run to end: it stops after the command under way
// as with SIGTERM, with the stores written back, and says so.
TEST(Driver, ACpuTimeLimitEndsTheRunWithTheStoresWritten) {
    TempDir t;
    DriverSession driver(t.path / "data");
    ASSERT_EQ(driver.ask("until home\npress btnMute\nlabel\n", "home"), "home\n") << driver.err();
    // Set from outside, as `prlimit --pid` does, once the sound is off (kept
    // in memory until the end): one second, spent or nearly.
    const rlimit cpu{1, 600}, noCore{0, 0};
    ASSERT_EQ(prlimit(driver.pid(), RLIMIT_CORE, &noCore, nullptr), 0);
    ASSERT_EQ(prlimit(driver.pid(), RLIMIT_CPU, &cpu, nullptr), 0);
    // Short commands, many seconds of work in all (and few enough bytes to
    // fit in the pipe, read or not).
    std::string script;
    for (int i = 0; i < 1000; ++i) script += "png /dev/null\n";
    EXPECT_EQ(driver.ask(script + "label\n", "home"), "");
    EXPECT_EQ(driver.finish(), 128 + SIGXCPU) << driver.err();
    EXPECT_NE(driver.err().find("zumbrix-driver: stopped by signal " + std::to_string(SIGXCPU)), std::string::npos)
        << driver.err();
    EXPECT_EQ(nlohmann::json::parse(slurp(t.path / "data/zumbrix.json"))["mute"], 1);
}

// A start clears the temporary files that killed writes left behind.
TEST(Driver, AStartRemovesTemporaryFilesLeftBehind) {
    TempDir t;
    const fs::path data = t.path / "data";
    fs::create_directories(data);
    for (const char* name : {"stores.journal.tmp-4242", "zumbrix.json.tmp-4242"}) std::ofstream(data / name) << "{";
    Outcome r = run(ZUMBRIX_DRIVER_BIN, {"--data-dir", data.string()}, "label\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(data / "stores.journal.tmp-4242"));
    EXPECT_FALSE(fs::exists(data / "zumbrix.json.tmp-4242"));
}

// A copy whose data directory is removed, or renamed and made anew, while it
// plays: it writes nowhere from then on (neither in the new directory, where
// a second copy now plays, nor in the old one), says so once, and plays on.
TEST(Driver, ACopyWhoseDataDirectoryWentWritesNowhereAndPlaysOn) {
    const struct {
        const char* what;
        bool renamed;
    } cases[] = {{"removed", false}, {"renamed, then made anew", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        const fs::path d = t.path / "d", old = t.path / "d-old";
        DriverSession first(d);
        ASSERT_EQ(first.ask("until home\nlabel\n", "home"), "home\n") << first.err();
        if (c.renamed) {
            fs::rename(d, old);
            fs::create_directory(d);
        } else {
            fs::remove_all(d);
        }
        const auto oldFiles = c.renamed ? filesIn(old) : std::map<std::string, std::string>{};

        // A second copy takes the new directory and saves there: sound off,
        // then the news seen (which saves at once).
        DriverSession second(d);
        ASSERT_EQ(second.ask("until home\npress btnMute\npress btnNews\nlabel\n", "home"), "home\n") << second.err();
        const auto secondFiles = filesIn(d);
        auto saved = nlohmann::json::parse(secondFiles.at("zumbrix.json"));
        ASSERT_EQ(saved["mute"], 1);
        ASSERT_EQ(saved["news"], 1);

        // The first plays on with the sound on and sees the news, which is
        // held in memory only.
        std::string out = first.ask("press btnNews\nstore zumbrix\nlabel\n", "home");
        ASSERT_GT(out.size(), 5u) << out << first.err();
        auto held = nlohmann::json::parse(out.substr(0, out.size() - 5));
        EXPECT_EQ(held["news"], 1) << out;
        EXPECT_FALSE(held.contains("mute")) << out;
        EXPECT_EQ(first.finish(), 0) << first.err();
        const std::string said = "zumbrix: the data directory " + d.string() +
                                 " is gone (removed or replaced while the game ran); changes from now on are not saved\n";
        std::string err = first.err();
        size_t at = err.find(said);
        EXPECT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find("data directory", at + said.size()), std::string::npos) << err;  // once
        EXPECT_EQ(changedFiles(filesIn(d), secondFiles), "");
        if (c.renamed) {
            EXPECT_EQ(changedFiles(filesIn(old), oldFiles), "");
        }

        // The second loses nothing.
        EXPECT_EQ(second.finish(), 0) << second.err();
        EXPECT_EQ(second.err(), "");
        EXPECT_EQ(changedFiles(filesIn(d), secondFiles), "");
    }
}

TEST(Driver, ReadsAScriptFileAndPrintsAStore) {
    TempDir t;
    std::string script = t.write("script.txt", "until home\nstore zumbrix\n");
    Outcome r = run(ZUMBRIX_DRIVER_BIN, {script});
    EXPECT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_TRUE(j.is_object());
    EXPECT_FALSE(j.empty());

    Outcome missing = run(ZUMBRIX_DRIVER_BIN, {(t.path / "none.txt").string()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot read script"), std::string::npos);
}

TEST(Driver, AFailingCommandIsReportedAndTheRunGoesOnUnlessStrict) {
    const std::string script = "label\nbogus 1\nlabel\n";
    Outcome r = run(ZUMBRIX_DRIVER_BIN, {}, script);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("error: line 2: unknown command 'bogus'"), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.out), 2) << r.out;

    Outcome strict = run(ZUMBRIX_DRIVER_BIN, {"--strict"}, script);
    EXPECT_EQ(strict.code, 1);
    EXPECT_EQ(lines(strict.out), 1) << strict.out;
}

TEST(Driver, NetShowsRequestsAndNetwaitDeliversReplies) {
    testing_support::ScoreServer server;
    ASSERT_TRUE(server.start());
    server.addScore({"Zoe", "300", "236", "100", 0});
    TempDir t;
    std::string settings = t.write("settings.json", "{\"scoreServer\": \"" + server.base() + "\"}");
    const std::string script = "until home\npress btnChoose\npress btnRes100\nnet\nnetwait 5000\ntree leader.holder\nnet\n";
    Outcome r = run(ZUMBRIX_DRIVER_BIN, {"--settings", settings}, script);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("GET " + server.base() + "/loadAir.php?gameid=236&mod=100\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("01."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ZOE"), std::string::npos) << r.out;
    EXPECT_EQ(server.requestCount(), 1u);

    // Without a server the request is never sent, and says so.
    Outcome none = run(ZUMBRIX_DRIVER_BIN, {}, "until home\npress btnChoose\npress btnRes100\npress leader.btn2\nnet\nnetwait\n");
    EXPECT_EQ(none.code, 0) << none.err;
    EXPECT_EQ(none.out,
              "GET /loadAir.php?gameid=236&mod=100 (not sent: not an http or https address)\n"
              "GET /loadAir.php?gameid=236&mod=100&datum=1 (not sent: not an http or https address)\n");
}

// `links` shows what a press asked to open, and why the gate refused it,
// without opening anything: promotion tiles carry links from the server.
TEST(Driver, LinksShowsWhatAPressOpenedOrWasRefused) {
    testing_support::ScoreServer server;
    ASSERT_TRUE(server.start());
    std::string body = "cant=3";
    const char* links[] = {"https://example.org/app", "javascript:alert(1)", "https://e.org/%0Aerror: line 1: forged"};
    for (int i = 0; i < 3; ++i)
        body += "&image" + std::to_string(i) + "=" + server.base() + "/promo/img/" + std::to_string(i) + ".png&link" +
                std::to_string(i) + "=" + links[i];
    testing_support::ScoreServer::Behaviour list;
    list.hasBody = true;
    list.body = body;
    server.behave("/promo/loadiosMore.php", list);
    TempDir t;
    std::string settings = t.write("settings.json", "{\"scoreServer\": \"" + server.base() + "\"}");
    const struct {
        const char* what;
        std::string presses;
        std::string out;
    } cases[] = {
        {"opened", "down 89 310\nup 89 310\n", "https://example.org/app\n"},
        {"refused", "down 192 310\nup 192 310\n", "javascript:alert(1) (refused: not an http or https address)\n"},
        {"escaped", "down 295 310\nup 295 310\n",
         "https://e.org/\\x0Aerror: line 1: forged (refused: a space or control character)\n"},
        {"none", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second `links` has nothing new to show.
        const std::string script = "until home\npress btnMore\nadvance 500\nnetwait 5000\n" + c.presses + "links\nlinks\n";
        Outcome r = run(ZUMBRIX_DRIVER_BIN, {"--settings", settings}, script);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(Driver, CommandErrorsSayWhatIsWrong) {
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {
        {"press no.such.clip", "no object at no.such.clip"},
        {"until over 5", "not on over after 5 frames"},
        {"until nowhere", "has no label nowhere"},
        {"frames 1\ntext intro", "intro is not a text field"},
        {"frames many", "must be a whole number"},
        {"advance -5", "between 0 and"},
        {"draws 0.5 1.5", "[0, 1)"},
        {"down 10", "2 arguments expected"},
        {"store ../../etc", "bad store name"},
        {"png /nonexistent-dir/x.png", "cannot write"},
        {"png /dev/full", "cannot write /dev/full: No space left on device"},
        {"png x.png 0", "scale must be"},
    };
    for (const auto& c : cases) {
        Outcome r = run(ZUMBRIX_DRIVER_BIN, {}, c.script);
        EXPECT_EQ(r.code, 1) << c.script;
        EXPECT_NE(r.err.find("error: line "), std::string::npos) << c.script << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.script << ": " << r.err;
    }
}

TEST(Driver, ScriptedDrawsAndPointerCommandsRun) {
    Outcome r = run(ZUMBRIX_DRIVER_BIN, {},
                    "seed 7\ndraws 0.1 0.9\nuntil home\nmove 240 400\ndown 240 400\nup 240 400\n"
                    "key 8\ntype hello there\nadvance 1000\nlabel\nerrors\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("no errors"), std::string::npos) << r.out;
}

TEST(Driver, DragsAChainInMathConnect) {
    // The target 10, then a board whose top left tiles are 1 (colour 1),
    // 2 (colour 1) and 7 (colour 1), the rest 9s of colour 4.
    std::string draws = "draws " + std::to_string((10 - 6.5) / 14);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) {
            int digit = c == 0 && r == 0 ? 1 : c == 1 && r == 0 ? 2 : c == 1 && r == 1 ? 7 : 9;
            int colour = digit == 9 ? 4 : 1;
            draws += " " + std::to_string((colour - 0.5) / 4) + " " + std::to_string((digit - 0.5) / 9);
        }
    // Tile (c, r) has its centre at (60 + 90c, 281 + 90r) on the stage.
    Outcome r = run(ZUMBRIX_DRIVER_BIN, {"--strict"},
                    "until home\npress btnChoose\nframes 30\npress mcMenu.mcMenu.btn11\nframes 20\n" + draws +
                        "\npress btnStart\nframes 64\nmove 60 281\ndown 60 281\nframes 1\nmove 150 281\nframes 1\n"
                        "move 150 371\nframes 2\ntext tf_word\nup 150 371\ntext tf_total\nerrors\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("10\n15\nno errors"), std::string::npos) << r.out;
}

}  // namespace
