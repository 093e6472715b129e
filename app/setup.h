// What the program and the driver share: the command line, the settings
// files, the data directory and a runtime with the game's content loaded.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/library.h"
#include "platform/runtime.h"

namespace app {

// A problem with the command line, a settings file or the content: the
// program says what and exits with code 2.
struct SetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Exit codes of the program and the driver besides 0 and 1.
inline constexpr int kExitSetup = 2;  // a SetupError
inline constexpr int kExitBusy = 3;   // a DataDirBusy

// Another running copy holds the data directory. The program says so and
// exits with kExitBusy.
struct DataDirBusy : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string contentDir;    // empty: the content beside the program
    std::string dataDir;       // empty: the default
    std::string settingsFile;  // empty: none given
    bool help = false;
    bool version = false;      // --version: print the version and exit
    bool strict = false;       // driver: stop at the first failing command
    std::string script;        // driver: the script file ("-" or empty: stdin)
};

// A failed write never ends the program: past a file-size limit
// (RLIMIT_FSIZE) the write fails with EFBIG, and on a pipe or socket whose
// reader has gone with EPIPE, as any failed write; each such failure is
// reported where it happens. Called first thing in main.
void keepFailedWritesFromEndingTheProgram();

// Reads the options of the program (driver false) or the driver. Throws
// SetupError on an unknown option or a missing value.
Options parseOptions(int argc, char** argv, bool driver);

// The version of this build ("1.0.0").
const char* version();

// $XDG_DATA_HOME/zumbrix, else ~/.local/share/zumbrix.
std::string defaultDataDir();
// $XDG_CONFIG_HOME/zumbrix/settings.json, else ~/.config/zumbrix/settings.json.
std::string userSettingsFile();

// A settings file: one JSON object whose values are strings. Throws
// SetupError naming the file and the fault.
std::map<std::string, std::string> readSettingsFile(const std::string& path);

// The content library with every class of the game bound. Throws SetupError
// saying what is wrong when the directory is missing, unreadable or bad.
std::shared_ptr<zx::Library> loadContent(const std::string& contentDir);

// The directory the running program lies in, through /proc/self/exe (so a
// link to the program leads to where it really is). Throws SetupError when
// the system does not tell.
std::string programDir();

// Where the content of a program in `programDir` lies: share/zumbrix/content
// in the parent of its directory, as installed (PREFIX/bin/zumbrix reads
// PREFIX/share/zumbrix/content). The build tree holds a link at the same
// place to the source tree's content, so the program runs from either and
// never carries the path of the source tree in itself.
std::string contentDirBeside(const std::string& programDir);

// The installation's settings file of a program in `programDir`:
// etc/zumbrix/settings.json in the parent of its directory, as the
// installation put it there (PREFIX/games/zumbrix reads
// PREFIX/etc/zumbrix/settings.json); for a program installed under /usr (the
// package's /usr/games/zumbrix) that is /etc/zumbrix/settings.json. A program
// in the build tree looks in the build directory, where there is none, so
// that runs of the build never depend on the machine's /etc.
std::string installationSettingsFileBeside(const std::string& programDir);

// The options' content directory, else the one beside the program.
std::string contentDirOf(const Options& o);

// A runtime on the content with its stores in `dataDir` (created when
// missing) and the settings applied in order, later ones winning: the
// content's settings.json (the shipped defaults), then each of `optionalFiles`
// that exists (the program passes the installation's file, then the
// user's; a missing one is skipped), then `settingsFile` unless empty. A
// file that exists but cannot be used throws SetupError. A `scoreServer` that is not https://host[:port] (plain http
// only for this machine) is reported on stderr and dropped. The runtime
// holds the lock of the data directory for its life. Throws SetupError, or
// DataDirBusy when another copy holds the directory.
std::unique_ptr<zx::Runtime> makeRuntime(std::shared_ptr<zx::Library> lib, const std::string& contentDir,
                                         const std::string& dataDir, const std::vector<std::string>& optionalFiles,
                                         const std::string& settingsFile);

}  // namespace app
