// Local stores: named key-value objects kept as JSON files in the data
// directory.
//
// A flush writes the whole object, as compact JSON, to a temporary file,
// syncs it and renames it over the store, so a crash or power loss leaves
// either the old or the new file, never a torn one. A store that is a
// symbolic link to a regular file is written to the link's target, so a
// linked or synced store keeps working.
//
// Inside a batch (the runtime opens one around every handler, timer and
// frame) a flush only marks the store; when the batch ends every marked
// store is written once. When that is more than one file, their new contents
// first go to one journal file, written atomically like a store; the stores
// are then written and the journal removed. A kill before the journal is in
// place leaves every store as it was before the batch; a kill after it is
// finished by the next start, which writes the journal's stores again. So a
// round's score and its history, or a homework's score and its mark as
// finished, are on disk together or not at all.
//
// A store is never written bigger than a reader takes (kMaxFileBytes) or
// nested deeper: such a flush is refused and reported, the file keeps what
// it held, and the game plays on with the change in memory.
//
// Every store, temporary file and journal is reached through one descriptor
// of the data directory, opened once (the one the lock is on), never by its
// path again: a directory removed or replaced while the game runs cannot
// make a write land anywhere else. When that happens (the path no longer
// leads to the directory of the descriptor) it is reported once and nothing
// is saved from then on; the game plays on with its data in memory. A
// start that holds the lock finishes a journal left behind and removes the
// temporary files that a killed write left there.
//
// Opening a store never fails: a store file that cannot be read (not JSON,
// not an object, nested too deep, too large, not a regular file) is moved
// aside and reported, and the store starts empty; a store that cannot even be
// looked at (a loop of links, a directory without search permission) is
// reported once and the store starts empty in memory, each failed save saying
// so again.
#pragma once

#include <functional>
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
    // Whether `data` as it is now could be written: not bigger than a store
    // may be, not nested too deep.
    bool fits() const;
    const std::string& path() const { return path_; }

private:
    friend class StoreManager;
    StoreManager* owner_ = nullptr;
    std::string name_;
    std::string path_;  // as shown in messages; empty: kept in memory only
    std::string file_;  // in the data directory
    size_t lastWritten_ = 0;  // hash of the text on disk (or last written)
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
        Held,         // this process has the data directory to itself
        Busy,         // another process holds it
        Unavailable,  // not lockable, but read-only, so nothing can be saved
                      // anyway (reported); used unlocked
        Failed        // not lockable and writable: not to be used (reported)
    };
    // Takes the data directory for this process alone: an exclusive flock on
    // a descriptor of the directory itself, held until the manager goes. Two
    // copies writing one set of stores would overwrite each other's rounds,
    // and no file in the directory (deleted, replaced by a link or a
    // directory) can defeat a lock on the directory.
    Lock lockDirectory();
    bool holdsLock() const { return locked_; }

    // The same open store for a name during the run; names are letters,
    // digits, '-' and '_' only (std::invalid_argument otherwise).
    SharedObject& getLocal(const std::string& name);
    // Writes back every store whose data changed since its last flush.
    void flushDirty();
    // Flushes between these two calls are written when the outermost batch
    // ends, each store once, several stores through the journal.
    void beginBatch() { ++batchDepth_; }
    void endBatch();
    // Diagnostics (a store set aside, a failed write), also on stderr.
    const std::vector<std::string>& reports() const { return reports_; }
    void report(const std::string& line);
    bool isOpen(const std::string& name) const { return stores_.count(name) > 0; }

    // The journal of a batch that wrote several stores.
    static constexpr const char* kJournalFile = "stores.journal";
    // Tests: called between the writes of two stores of one batch (after the
    // journal is in place); a test may end the process there.
    void setBetweenWritesHook(std::function<void()> f) { betweenWrites_ = std::move(f); }
    // Tests: called with a file's name (as "stores.journal" or "NAME.json")
    // when its new content is whole in the temporary file, just before that
    // is renamed over it; a test may end the process there.
    void setBeforeRenameHook(std::function<void(const std::string&)> f) { beforeRename_ = std::move(f); }

private:
    friend class SharedObject;
    bool commit(const std::vector<SharedObject*>& list);
    void startUp();
    void recoverJournal();
    void removeStaleTemporaries();
    void load(SharedObject& so);
    void setAside(SharedObject& so, const std::string& problem);
    int openDirectory();
    bool directoryGone();
    void writeFile(const std::string& name, const std::string& content);
    std::string shown(const std::string& name) const;

    std::string dir_;
    int dirFd_ = -1;          // the data directory; the lock is on it
    bool dirOpened_ = false;  // opening it was tried
    std::string dirError_;    // why it could not be opened
    bool locked_ = false;
    bool lockTried_ = false;
    bool started_ = false;
    bool gone_ = false;       // the directory was removed or replaced
    int batchDepth_ = 0;
    std::vector<SharedObject*> pending_;
    std::function<void()> betweenWrites_;
    std::function<void(const std::string&)> beforeRename_;
    std::map<std::string, std::unique_ptr<SharedObject>> stores_;
    std::vector<std::string> reports_;
};

// Writes all of `content` to the descriptor; false with errno on failure.
bool writeFully(int fd, const std::string& content);

}  // namespace zx
