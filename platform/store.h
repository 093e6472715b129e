// Local stores: named key-value objects kept as JSON files in the data
// directory.
//
// A flush writes the whole object to a temporary file, syncs it and renames
// it over the store, so a crash or power loss leaves either the old or the
// new file, never a torn one. A store file that cannot be read is moved aside
// and reported; the store then starts empty.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/value.h"

namespace zx {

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
    std::string name_;
    std::string path_;
    std::string lastWritten_;  // the serialized form on disk
    int flushes_ = 0;
};

class StoreManager {
public:
    explicit StoreManager(std::string dataDir = "");
    const std::string& dataDir() const { return dir_; }
    // The same open store for a name during the run; names are letters,
    // digits, '-' and '_' only.
    SharedObject& getLocal(const std::string& name);
    // Writes back every store whose data changed since its last flush.
    void flushDirty();
    // Diagnostics (a store set aside, a failed write), also on stderr.
    const std::vector<std::string>& reports() const { return reports_; }
    void report(const std::string& line);
    bool isOpen(const std::string& name) const { return stores_.count(name) > 0; }

private:
    std::string dir_;
    std::map<std::string, std::unique_ptr<SharedObject>> stores_;
    std::vector<std::string> reports_;
};

// Atomically replaces `path` with `content`. Throws std::runtime_error.
void writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace zx
