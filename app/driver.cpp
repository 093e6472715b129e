// zumbrix-driver: the game without a window, on the virtual clock, run from
// a script. A tool for tests and for looking at screens; see DRIVER.md.
#include <SDL.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/setup.h"
#include "platform/files.h"
#include "platform/log_text.h"
#include "platform/probe.h"
#include "platform/render/offscreen.h"

namespace {

// Printed as it stands for --help; the exit statuses it lists are the values that run and main
// return.
const char* kUsage = R"(Usage: zumbrix-driver [OPTIONS] [SCRIPT]

Runs the game headless on a virtual clock, one command a line from SCRIPT
(or standard input when SCRIPT is missing or "-"). See DRIVER.md (in app/
of the source, in share/doc/zumbrix where installed).

Options:
  --data-dir DIR    where the stores are kept (default: a temporary
                    directory, removed at the end)
  --settings FILE   settings (a JSON object of strings), read after the
                    content's settings.json; the installation's and the
                    user's settings files are not read, so that runs do not
                    depend on the machine
  --content DIR     the content to play (default: ../share/zumbrix/content
                    from the program's directory)
  --strict          stop at the first failing command
  --version         show the version and exit
  --help            show this help and exit

Exit status: 0 when every command succeeded, 1 when one failed or the output
could not be written, 2 when it could not start, 3 when Zumbrix is already
running with the data directory, 128+N when signal N stopped it.

Commands: advance MS, frames N, until LABEL [MAXFRAMES], press PATH,
down X Y, up X Y, move X Y, type TEXT, key CODE, seed N, draws R1 R2 ...,
tree [PATH], text PATH, label, sounds, shares, links, store NAME,
png FILE [SCALE], net, netwait [MS], errors.
)";

// A signal ends the run after the current command, with the stores written
// back and the temporary data directory removed.
volatile std::sig_atomic_t g_signal = 0;

// Only records the signal number; the command loop checks it before reading each line, so a
// command under way finishes first.
void onSignal(int sig) { g_signal = sig; }

// SIGXCPU (the CPU time limit ran out) asks for an end like SIGTERM does.
void installStopHandlers() {
    app::keepFailedWritesFromEndingTheProgram();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sa.sa_flags = SA_RESETHAND;  // a second signal ends a long command at once
    sigemptyset(&sa.sa_mask);    // no SA_RESTART: a wait for the next line ends
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXCPU}) sigaction(sig, &sa, nullptr);
    // Tells SDL not to install its own handlers for these signals, which would otherwise replace
    // the ones set above once SDL starts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// A failure of one script command, as distinct from app::SetupError, which stops the driver before
// any command runs; the command loop reports either kind with its line number.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Requires the whole string to parse as a finite double: "1.5x", an empty string, "inf" and "nan"
// all fail, and so does a leading "+", which from_chars does not accept.
double number(const std::string& s, const char* what) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        throw CommandError(std::string(what) + " must be a number, not '" + s + "'");
    return v;
}

// The same rule for whole numbers: "10.0" stops at the dot and fails, and a value beyond long long
// fails as out of range.
long long integer(const std::string& s, const char* what) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        throw CommandError(std::string(what) + " must be a whole number, not '" + s + "'");
    return v;
}

// A temporary data directory that goes away with the driver.
struct ScratchDir {
    std::string path;
    // mkdtemp fills in the trailing XXXXXX in place and creates the directory; path is set only
    // after that succeeds.
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zumbrix-driver-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw app::SetupError("cannot make a temporary data directory");
        path = tmpl;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

class Driver {
public:
    Driver(std::shared_ptr<zx::Library> lib, std::unique_ptr<zx::Runtime> rt)
        : lib_(std::move(lib)), rt_(std::move(rt)) {}
    // Teardown order matters: the renderer goes first, then the stores are written back, then the
    // runtime ends, all while lib_ is still held.
    ~Driver() {
        offscreen_.reset();  // its textures first, then the objects that point at them
        // What the game changed without a flush is kept, as the program does.
        rt_->stores().flushDirty();
        rt_.reset();
    }

    // Splits the line on whitespace into a command and its arguments, checks their count, and
    // dispatches; every failure is thrown, for run's loop to report.
    void run(const std::string& line) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::vector<std::string> args;
        for (std::string a; in >> a;) args.push_back(a);
        // need(lo, hi) bounds the argument count: "until" with three arguments throws "until: 1 to
        // 2 arguments expected".
        auto need = [&](size_t lo, size_t hi) {
            if (args.size() < lo || args.size() > hi)
                throw CommandError(cmd + ": " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                                   " argument" + (hi == 1 ? "" : "s") + " expected");
        };
        if (cmd == "advance") {
            need(1, 1);
            double ms = number(args[0], "time");
            if (ms < 0 || ms > kMaxMs) throw CommandError("advance: time must lie between 0 and 3600000 ms");
            rt_->advance(ms);
        } else if (cmd == "frames") {
            need(1, 1);
            long long n = integer(args[0], "frame count");
            if (n < 0 || n > kMaxFrames) throw CommandError("frames: count must lie between 0 and 108000");
            rt_->advanceFrames(static_cast<int>(n));
        } else if (cmd == "until") {
            need(1, 2);
            // Without a second argument, until waits at most 1800 frames.
            long long limit = args.size() > 1 ? integer(args[1], "frame limit") : 1800;
            if (limit < 0 || limit > kMaxFrames) throw CommandError("until: limit must lie between 0 and 108000");
            until(args[0], static_cast<int>(limit));
        } else if (cmd == "press") {
            need(1, 1);
            press(args[0]);
        } else if (cmd == "down" || cmd == "up" || cmd == "move") {
            need(2, 2);
            double x = number(args[0], "x"), y = number(args[1], "y");
            if (cmd == "down") rt_->pointerDown(x, y);
            if (cmd == "up") rt_->pointerUp(x, y);
            if (cmd == "move") rt_->pointerMove(x, y);
        } else if (cmd == "wheel") {
            need(3, 3);
            double steps = number(args[2], "steps");
            if (std::fabs(steps) > 1000) throw CommandError("wheel: steps must lie between -1000 and 1000");
            rt_->wheel(number(args[0], "x"), number(args[1], "y"), steps);
        } else if (cmd == "drag") {
            need(4, 5);
            double x0 = number(args[0], "x"), y0 = number(args[1], "y");
            double x1 = number(args[2], "x"), y1 = number(args[3], "y");
            long long steps = args.size() > 4 ? integer(args[4], "steps") : 10;
            if (steps < 1 || steps > 1000) throw CommandError("drag: steps must lie between 1 and 1000");
            // As a finger drags: pressed, moved a frame at a time, released.
            rt_->pointerMove(x0, y0);
            rt_->pointerDown(x0, y0);
            // Step i moves the fraction i / steps of the way, one frame apart: with 10 steps from
            // x 0 to 100 the moves land at 10, 20, up to 100, and the release happens at the end
            // point.
            for (long long i = 1; i <= steps; ++i) {
                double f = static_cast<double>(i) / static_cast<double>(steps);
                rt_->advanceFrames(1);
                rt_->pointerMove(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
            }
            rt_->pointerUp(x1, y1);
        } else if (cmd == "type") {
            // The rest of the line, spaces included.
            std::string text = line.size() > 5 ? line.substr(line.find("type") + 5) : "";
            // A line that is just "type", or "type" and one space, sends an empty text.
            rt_->typeText(text);
        } else if (cmd == "key") {
            need(1, 1);
            rt_->keyDown(static_cast<int>(integer(args[0], "key code")));
        } else if (cmd == "seed") {
            need(1, 1);
            long long s = integer(args[0], "seed");
            // A negative seed wraps into uint64_t, so -1 seeds with 2^64 - 1.
            rt_->random().seed(static_cast<uint64_t>(s));
        } else if (cmd == "draws") {
            if (args.empty()) throw CommandError("draws: at least one number expected");
            std::vector<double> d;
            for (const auto& a : args) {
                double v = number(a, "a draw");
                // Each scripted draw must lie in [0, 1); the whole list is checked before any of
                // it is handed to the runtime's random source.
                if (v < 0 || v >= 1) throw CommandError("draws: each draw must lie in [0, 1), not " + a);
                d.push_back(v);
            }
            rt_->random().script(d);
        } else if (cmd == "tree") {
            need(0, 1);
            std::cout << zx::dumpTree(object(args.empty() ? "" : args[0]));
        } else if (cmd == "text") {
            need(1, 1);
            // A path that names no object fails in object(); one that names an object of another
            // kind fails here.
            auto* tf = dynamic_cast<zx::TextField*>(object(args[0]));
            if (!tf) throw CommandError("text: " + args[0] + " is not a text field");
            std::cout << tf->text() << "\n";
        } else if (cmd == "label") {
            need(0, 0);
            std::cout << rt_->document()->currentLabel() << "\n";
        } else if (cmd == "sounds") {
            need(0, 0);
            sounds();
        } else if (cmd == "shares") {
            need(0, 0);
            const auto& all = rt_->shares();
            // If the list has become shorter than what was already printed, printing restarts at
            // its start, so no index past its new end is read.
            if (sharesSeen_ > all.size()) sharesSeen_ = 0;
            for (size_t i = sharesSeen_; i < all.size(); ++i) std::cout << all[i].text << "\n";
            sharesSeen_ = all.size();
        } else if (cmd == "links") {
            need(0, 0);
            // The driver opens no browser: it only shows what a press asked for.
            const auto& all = rt_->askedLinks();
            for (size_t i = linksSeen_; i < all.size(); ++i) {
                std::cout << zx::logValue(all[i].url);
                if (!all[i].refused.empty()) std::cout << " (refused: " << all[i].refused << ")";
                std::cout << "\n";
            }
            linksSeen_ = all.size();
        } else if (cmd == "store") {
            need(1, 1);
            try {
                // A std::invalid_argument from reading the store becomes a command error that
                // names the store command.
                std::cout << zx::toJson(zx::Value(rt_->stores().getLocal(args[0]).data)).dump(2) << "\n";
            } catch (const std::invalid_argument& e) {
                throw CommandError(std::string("store: ") + e.what());
            }
        } else if (cmd == "png") {
            need(1, 2);
            // The scale defaults to 1 when none is given.
            png(args[0], args.size() > 1 ? number(args[1], "scale") : 1.0);
        } else if (cmd == "net") {
            need(0, 0);
            net();
        } else if (cmd == "netwait") {
            need(0, 1);
            // Without an argument, netwait waits up to 10000 ms of real time.
            long long ms = args.empty() ? 10000 : integer(args[0], "time");
            if (ms < 0 || ms > 60000) throw CommandError("netwait: time must lie between 0 and 60000 ms");
            netwait(static_cast<int>(ms));
        } else if (cmd == "errors") {
            need(0, 0);
            const auto& errs = rt_->errors();
            for (size_t i = errorsSeen_; i < errs.size(); ++i) std::cout << errs[i] << "\n";
            // "no errors" means none have arrived since the last errors command, even if earlier
            // ones were printed then.
            if (errorsSeen_ >= errs.size()) std::cout << "no errors\n";
            errorsSeen_ = errs.size();
        } else {
            throw CommandError("unknown command '" + cmd + "'");
        }
    }

private:
    static constexpr double kMaxMs = 3600000;  // an hour of play in one command
    static constexpr long long kMaxFrames = 108000;

    // Every command that takes a path resolves it from the main timeline; a missing object becomes
    // a command error rather than a null.
    zx::DisplayObject* object(const std::string& path) {
        zx::DisplayObject* o = zx::findByPath(rt_->document(), path);
        if (!o) throw CommandError("no object at " + path);
        return o;
    }

    // Checks before advancing, so a timeline already on the label's first frame returns without a
    // frame, and a limit of 0 only makes that check. Being within the label is not enough: the
    // current frame must be the label's own frame, so a clip already past it keeps advancing. A
    // frameOfLabel of 0 is taken to mean the label does not exist.
    void until(const std::string& label, int limit) {
        zx::MovieClip* main = rt_->document();
        if (main->frameOfLabel(label) == 0) throw CommandError("until: the main timeline has no label " + label);
        for (int i = 0;; ++i) {
            if (main->currentLabel() == label && main->currentFrame() == main->frameOfLabel(label)) return;
            if (i == limit) break;
            rt_->advanceFrames(1);
        }
        throw CommandError("until: not on " + label + " after " + std::to_string(limit) + " frames (on \"" +
                           main->currentLabel() + "\")");
    }

    // The object is looked up first, so a bad path gives "no object at"; when the press is
    // refused, the reason shown depends only on whether the object is on the stage.
    void press(const std::string& path) {
        zx::DisplayObject* o = object(path);
        if (!zx::pressPath(*rt_, path))
            throw CommandError("press: " + path + " cannot be pressed (" +
                               (o->onStage() ? "hidden, covered or not taking presses" : "not on the stage") + ")");
    }

    // Prints the requests logged since the last net command, one line each, with the body and any
    // refusal when present.
    void net() {
        const auto& log = rt_->http().log();
        if (netSeen_ > log.size()) netSeen_ = 0;
        for (size_t i = netSeen_; i < log.size(); ++i) {
            const auto& e = log[i];
            // Addresses named by the server: one line each, whatever they hold.
            std::cout << e.method << " " << zx::logLine(e.url);
            if (!e.body.empty()) std::cout << " " << zx::logLine(e.body);
            if (!e.refused.empty()) std::cout << " (not sent: " << zx::logLine(e.refused) << ")";
            std::cout << "\n";
        }
        netSeen_ = log.size();
    }

    // Real time passes here, not game time: the network and the picture
    // decoders run on their own. One frame then delivers what finished.
    void netwait(int ms) {
        // A false result from settleOutside means time ran out; the frame is still advanced so
        // that whatever did finish is delivered before the error is raised.
        bool late = !rt_->settleOutside(ms);
        rt_->advanceFrames(1);
        if (late)
            throw CommandError("netwait: transfers or pictures still pending after " + std::to_string(ms) + " ms");
    }

    // Folds the new log entries into one line per play: a Play opens a pending line, a later
    // ChannelVolume naming the same sound updates its volume, and the next Play or the end of the
    // log writes the line out. For example, a Play of ding starting at 250 ms followed by a volume
    // of 0.5 for ding gives one ding line with volume 0.5 and start 250.
    void sounds() {
        const auto& log = rt_->sound().log();
        if (soundsSeen_ > log.size()) soundsSeen_ = 0;
        std::vector<std::string> lines;
        std::string pending;
        double volume = 1;
        std::string current;
        auto finish = [&] {
            if (!pending.empty()) lines.push_back(pending + " volume " + zx::numberToString(volume) + current);
            pending.clear();
        };
        for (size_t i = soundsSeen_; i < log.size(); ++i) {
            const auto& e = log[i];
            if (e.kind == zx::SoundLogEntry::Play) {
                finish();
                pending = e.sound;
                volume = 1;
                current.clear();
                if (e.startMs != 0) current += " start " + zx::numberToString(e.startMs);
                if (e.loops != 0) current += " loops " + std::to_string(e.loops);
            } else if (e.kind == zx::SoundLogEntry::ChannelVolume && e.sound == pending) {
                volume = e.volume;
            }
        }
        finish();
        soundsSeen_ = log.size();
        for (const auto& l : lines) std::cout << l << "\n";
    }

    // Fonts are loaded on the first png and their problems are printed then. The renderer is
    // remade only when the scale changes, and a failed one is dropped so that the next png tries
    // again.
    void png(const std::string& file, double scale) {
        if (!fonts_) {
            fonts_ = std::make_shared<zx::FontBook>(*lib_);
            for (const auto& p : fonts_->problems()) std::cerr << "zumbrix-driver: " << zx::logLine(p) << "\n";
        }
        if (!offscreen_ || offscreen_->scale() != scale)
            offscreen_ = std::make_unique<zx::OffscreenRenderer>(rt_->stage(), fonts_, scale);
        if (!offscreen_->ok()) {
            std::string why = offscreen_->error();
            offscreen_.reset();
            throw CommandError("png: " + why);
        }
        offscreen_->draw(rt_->stage());
        if (!offscreen_->savePng(file)) throw CommandError("png: " + offscreen_->error());
    }

    std::shared_ptr<zx::Library> lib_;
    std::unique_ptr<zx::Runtime> rt_;
    std::shared_ptr<zx::FontBook> fonts_;
    std::unique_ptr<zx::OffscreenRenderer> offscreen_;
    size_t soundsSeen_ = 0;
    size_t sharesSeen_ = 0;
    size_t linksSeen_ = 0;
    size_t netSeen_ = 0;
    size_t errorsSeen_ = 0;
};

// Opens the script, makes a data directory if none was given, loads the content and starts the
// main timeline, then feeds the script to a Driver one line at a time.
int run(const app::Options& opts) {
    std::ifstream file;
    std::istream* script = &std::cin;
    // An empty script name or "-" leaves the script as standard input.
    if (!opts.script.empty() && opts.script != "-") {
        // A FIFO or a device named as the script is not read: it could block
        // or never end.
        if (std::string why = zx::whyNotRegular(opts.script); !why.empty())
            throw app::SetupError("cannot read script " + opts.script + ": " + why);
        file.open(opts.script);
        if (!file) throw app::SetupError("cannot read script " + opts.script);
        script = &file;
    }
    // scratch is declared before driver, so it is destroyed after it: the Driver's destructor
    // writes the stores into the directory before the directory is removed.
    std::unique_ptr<ScratchDir> scratch;
    std::string dataDir = opts.dataDir;
    if (dataDir.empty()) {
        scratch = std::make_unique<ScratchDir>();
        dataDir = scratch->path;
    }
    std::string contentDir = app::contentDirOf(opts);
    auto lib = app::loadContent(contentDir);
    // The check runs before the runtime is made, so content without a main timeline stops with the
    // setup exit status.
    if (!lib->hasSymbol("MainTimeline")) throw app::SetupError("the content has no MainTimeline");
    auto rt = app::makeRuntime(lib, contentDir, dataDir, {}, opts.settingsFile);
    rt->setTraceToStderr(true);
    rt->startDocument("MainTimeline");

    Driver driver(lib, std::move(rt));
    int failures = 0, lineNo = 0;
    // The signal flag is checked before each line is read, so a signal stops the run between
    // commands.
    for (std::string line; !g_signal && std::getline(*script, line);) {
        ++lineNo;
        // A trailing carriage return from CRLF scripts is dropped. Blank lines and lines whose
        // first non-blank character is "#" are skipped, but they still count towards the line
        // numbers in error messages.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        bool failed = false;
        try {
            driver.run(line);
        } catch (const std::exception& e) {
            // Standard output is flushed before the error is written, so the two streams stay in
            // order when both go to the same place.
            std::cout.flush();
            std::cerr << "error: line " << lineNo << ": " << zx::logLine(e.what()) << "\n";
            ++failures;
            failed = true;
        }
        // errno is cleared so that any value it holds after the flush comes from that write.
        errno = 0;
        std::cout.flush();
        // The reader of the output has gone (a closed pipe) or it cannot take
        // more: nobody sees what the next commands print.
        if (!std::cout) {
            int err = errno;
            std::cerr << "zumbrix-driver: cannot write to standard output"
                      << (err ? std::string(" (") + std::strerror(err) + ")" : std::string()) << "; stopping at line "
                      << lineNo << "\n";
            return 1;
        }
        // With --strict the first failure ends the run with status 1, once its output has been
        // flushed.
        if (failed && opts.strict) return 1;
    }
    if (g_signal) {
        std::cerr << "zumbrix-driver: stopped by signal " << g_signal << "\n";
        // As in a shell, 128 + N: SIGTERM (15) gives 143.
        return 128 + g_signal;
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The handlers are installed before options are parsed, so a signal that arrives at any later
    // point is recorded.
    installStopHandlers();
    try {
        app::Options opts = app::parseOptions(argc, argv, true);
        if (opts.help) {
            std::cout << kUsage;
            return 0;
        }
        if (opts.version) {
            std::cout << "zumbrix-driver " << app::version() << "\n";
            return 0;
        }
        int rc = run(opts);
        SDL_Quit();
        return rc;
    } catch (const app::DataDirBusy& e) {
        std::cerr << "zumbrix-driver: " << zx::logLine(e.what()) << "\n";
        return app::kExitBusy;
    } catch (const std::exception& e) {
        std::cerr << "zumbrix-driver: " << zx::logLine(e.what()) << "\n";
        return app::kExitSetup;
    }
}
