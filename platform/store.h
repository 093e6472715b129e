// Local stores: named key-value objects kept as JSON files in the data
// directory.
//
// A flush writes the whole object to a temporary file, syncs it and renames
// it over the store, so a crash or power loss leaves either the old or the
// new file, never a torn one. A store that is a symbolic link to a regular
// file is written to the link's target, so a linked or synced store keeps
// working.
//
// Opening a store never fails: a store file that cannot be read (not JSON,
// not an object, nested too deep, too large, not a regular file) is moved
// aside and reported, and the store starts empty; a store that cannot even be
// looked at (a loop of links, a directory without search permission) is
// reported once and the store starts empty in memory, each failed save saying
// so again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/value.h"

namespace zx {

class StoreManager;

class SharedObject {
public:
    const std::string& name() const { return name_; }
    ObjectPtr data;  // changed in place by the code
    // Writes `data` atomically. Returns false (and reports) when it could not.
    bool flush();
    int flushCount() const { return flushes_; }
    // Whether `data` differs from what was last read or written.
    bool dirty() const;
    const std::string& path() const { return path_; }

private:
    friend class StoreManager;
    StoreManager* owner_ = nullptr;
    std::string name_;
    std::string path_;
    std::string lastWritten_;  // the serialized form on disk
    int flushes_ = 0;
};

class StoreManager {
public:
    explicit StoreManager(std::string dataDir = "");
    ~StoreManager();
    StoreManager(const StoreManager&) = delete;
    StoreManager& operator=(const StoreManager&) = delete;

    const std::string& dataDir() const { return dir_; }

    enum class Lock {
        Held,        // this process has the data directory to itself
        Busy,        // another process holds it
        Unavailable  // no lock file could be made (reported); used unlocked
    };
    // Takes the data directory for this process alone: an exclusive lock on
    // its lock file, held until the manager goes. Two copies writing one set
    // of stores would overwrite each other's rounds.
    Lock lockDirectory();
    bool holdsLock() const { return lockFd_ >= 0; }

    // The same open store for a name during the run; names are letters,
    // digits, '-' and '_' only (std::invalid_argument otherwise).
    SharedObject& getLocal(const std::string& name);
    // Writes back every store whose data changed since its last flush.
    void flushDirty();
    // Diagnostics (a store set aside, a failed write), also on stderr.
    const std::vector<std::string>& reports() const { return reports_; }
    void report(const std::string& line);
    bool isOpen(const std::string& name) const { return stores_.count(name) > 0; }

    // The lock file in a data directory.
    static constexpr const char* kLockFile = ".lock";

private:
    void load(SharedObject& so);
    void setAside(SharedObject& so, const std::string& problem);
    void removeStaleTemporaries(const std::string& path);

    std::string dir_;
    int lockFd_ = -1;
    std::map<std::string, std::unique_ptr<SharedObject>> stores_;
    std::vector<std::string> reports_;
};

// Atomically replaces `path` with `content`. Throws std::runtime_error.
void writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace zx
