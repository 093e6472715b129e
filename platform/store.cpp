#include "platform/store.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/files.h"
#include "platform/log_text.h"

namespace zx {

namespace fs = std::filesystem;

namespace {

// The text a store is written as, or nothing when it nests too deep.
std::optional<std::string> serialize(const ObjectPtr& data) {
    std::string out;
    if (!appendJsonText(Value(data), out)) return std::nullopt;
    out += '\n';
    return out;
}

size_t textHash(const std::string& s) { return std::hash<std::string>{}(s); }

bool validName(const std::string& n) {
    if (n.empty() || n.size() > 64) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

std::string megabytes(size_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1u << 20));
    return buf;
}

// Where a store file really is: the path itself, or the end of the chain of
// links that starts there.
struct Resolved {
    std::string path;
    bool exists = false;
    mode_t mode = 0;
    std::string error;  // set when the path could not be looked at
};

Resolved resolveLinks(const std::string& start) {
    std::string cur = start;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(cur.c_str(), &st) != 0) {
            if (errno == ENOENT) return {cur, false, 0, ""};
            return {cur, false, 0, cur + ": " + std::strerror(errno)};
        }
        if (!S_ISLNK(st.st_mode)) return {cur, true, st.st_mode, ""};
        char buf[PATH_MAX];
        ssize_t n = ::readlink(cur.c_str(), buf, sizeof buf);
        if (n < 0) return {cur, false, 0, cur + ": " + std::strerror(errno)};
        if (static_cast<size_t>(n) >= sizeof buf) return {cur, false, 0, cur + ": " + std::strerror(ENAMETOOLONG)};
        fs::path target(std::string(buf, static_cast<size_t>(n)));
        cur = target.is_absolute() ? target.string() : (fs::path(cur).parent_path() / target).string();
    }
    return {start, false, 0, start + ": " + std::strerror(ELOOP)};
}

}  // namespace

bool writeFully(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = ::write(fd, s.data() + off, s.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

void writeFileAtomically(const std::string& path, const std::string& content) {
    fs::path p(path);
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + tmp + ": " + std::strerror(errno));
    std::string problem;
    if (!writeFully(fd, content))
        problem = "cannot write " + tmp + ": " + std::strerror(errno);
    else if (::fsync(fd) != 0)
        problem = "cannot sync " + tmp + ": " + std::strerror(errno);
    if (::close(fd) != 0 && problem.empty()) problem = "cannot write " + tmp + ": " + std::strerror(errno);
    if (!problem.empty()) {
        ::unlink(tmp.c_str());
        throw std::runtime_error(problem);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot replace " + path + ": " + std::strerror(err));
    }
    // The rename itself must reach the disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // Some file systems cannot sync a directory (EINVAL); an I/O error is
        // a failed write.
        int rc = ::fsync(dfd);
        int err = errno;
        ::close(dfd);
        if (rc != 0 && err == EIO) throw std::runtime_error("cannot sync the directory of " + path + ": " + std::strerror(err));
    }
}

bool SharedObject::dirty() const {
    auto text = serialize(data);
    return !text || textHash(*text) != lastWritten_;
}

bool SharedObject::fits() const {
    auto text = serialize(data);
    return text && text->size() <= kMaxFileBytes;
}

bool SharedObject::flush() {
    ++flushes_;
    if (owner_->batchDepth_ > 0) {
        auto& p = owner_->pending_;
        if (std::find(p.begin(), p.end(), this) == p.end()) p.push_back(this);
        return true;
    }
    return owner_->commit({this});
}

namespace {

// Where the text of a store goes, or why it cannot go there.
std::string storeTarget(const std::string& path, std::string& problem) {
    Resolved target = resolveLinks(path);
    if (!target.error.empty()) {
        problem = target.error;
    } else if (target.exists && !S_ISREG(target.mode)) {
        // Never replace a directory, a FIFO or a device that a link points at.
        problem = target.path + " is " + fileKindName(target.mode) + ", not a regular file";
    }
    return target.path;
}

constexpr const char* kJournalHeader = "zumbrix stores 1\n";
constexpr const char* kJournalEnd = "end\n";

}  // namespace

void StoreManager::endBatch() {
    if (batchDepth_ > 0 && --batchDepth_ == 0 && !pending_.empty()) {
        auto list = std::move(pending_);
        pending_.clear();
        commit(list);
    }
}

bool StoreManager::commit(const std::vector<SharedObject*>& list) {
    struct Ready {
        SharedObject* so;
        std::string text;
        std::string target;
    };
    std::vector<Ready> ready;
    bool ok = true;
    auto notSaved = [&](const SharedObject& so, const std::string& why) {
        report("store '" + so.name_ + "' not saved: " + why);
        ok = false;
    };
    for (SharedObject* so : list) {
        auto text = serialize(so->data);
        if (!text) {
            notSaved(*so, "it nests deeper than " + std::to_string(kMaxJsonDepth) +
                              " levels, which no reader takes; the copy saved before is kept");
            continue;
        }
        if (text->size() > kMaxFileBytes) {
            notSaved(*so, "it would take " + megabytes(text->size()) + ", more than the " +
                              std::to_string(kMaxFileBytes >> 20) + " MB a store may hold; the copy saved before is kept");
            continue;
        }
        if (so->path_.empty()) {  // a store kept in memory only
            so->lastWritten_ = textHash(*text);
            continue;
        }
        std::string problem;
        std::string target = storeTarget(so->path_, problem);
        if (!problem.empty()) {
            notSaved(*so, problem);
            continue;
        }
        ready.push_back({so, std::move(*text), std::move(target)});
    }
    if (ready.empty()) return ok;

    // Several files: their new contents go to the journal first, so that a
    // kill between two of them is finished at the next start.
    std::string journal;
    if (ready.size() > 1) {
        std::string text = kJournalHeader;
        for (const auto& r : ready)
            text += r.so->name_ + " " + std::to_string(r.text.size()) + "\n" + r.text;
        text += kJournalEnd;
        journal = (fs::path(dir_) / kJournalFile).string();
        try {
            writeFileAtomically(journal, text);
        } catch (const std::exception& e) {
            // Without it the stores are still written, one after the other.
            report(std::string("the journal of this save could not be written: ") + e.what());
            journal.clear();
        }
    }
    for (size_t i = 0; i < ready.size(); ++i) {
        if (i > 0 && betweenWrites_) betweenWrites_();
        auto& r = ready[i];
        try {
            writeFileAtomically(r.target, r.text);
            r.so->lastWritten_ = textHash(r.text);
        } catch (const std::exception& e) {
            notSaved(*r.so, e.what());
        }
    }
    // Removed even when a store failed: replayed later it would put back an
    // old state over newer ones.
    if (!journal.empty() && ::unlink(journal.c_str()) != 0)
        report("cannot remove " + journal + ": " + std::strerror(errno));
    return ok;
}

void StoreManager::recoverJournal() {
    if (recovered_ || dir_.empty()) return;
    recovered_ = true;
    // Another copy holds the directory and may be writing its journal now.
    if (lockTried_ && !holdsLock()) return;
    std::string path = (fs::path(dir_) / kJournalFile).string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    std::string text;
    try {
        text = readRegularFile(path, 8 * kMaxFileBytes);
    } catch (const std::exception& e) {
        report(std::string("the journal of an unfinished save cannot be read: ") + e.what());
        return;
    }
    // Checked whole before anything is written.
    struct Entry {
        std::string name;
        size_t from, size;
    };
    std::vector<Entry> entries;
    bool good = text.rfind(kJournalHeader, 0) == 0;
    size_t at = good ? std::strlen(kJournalHeader) : 0;
    while (good && text.compare(at, std::string::npos, kJournalEnd) != 0) {
        size_t eol = text.find('\n', at);
        size_t space = text.find(' ', at);
        if (eol == std::string::npos || space == std::string::npos || space > eol) {
            good = false;
            break;
        }
        std::string name = text.substr(at, space - at);
        std::string count = text.substr(space + 1, eol - space - 1);
        size_t size = 0;
        auto r = std::from_chars(count.data(), count.data() + count.size(), size);
        if (!validName(name) || r.ec != std::errc() || r.ptr != count.data() + count.size() || size > kMaxFileBytes ||
            eol + 1 + size > text.size()) {
            good = false;
            break;
        }
        entries.push_back({name, eol + 1, size});
        at = eol + 1 + size;
    }
    if (!good) {
        report("the journal " + path + " of an unfinished save is damaged; it is removed and the stores stay as they are");
    } else {
        for (const auto& e : entries) {
            std::string problem;
            std::string target = storeTarget((fs::path(dir_) / (e.name + ".json")).string(), problem);
            try {
                if (!problem.empty()) throw std::runtime_error(problem);
                writeFileAtomically(target, text.substr(e.from, e.size));
            } catch (const std::exception& ex) {
                report("store '" + e.name + "' not finished from the journal: " + ex.what());
            }
        }
    }
    if (::unlink(path.c_str()) != 0) report("cannot remove " + path + ": " + std::strerror(errno));
}

StoreManager::StoreManager(std::string dataDir) : dir_(std::move(dataDir)) {}

StoreManager::~StoreManager() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing the file ends the lock
}

void StoreManager::report(const std::string& line) {
    reports_.push_back(line);
    std::cerr << "zumbrix: " << logLine(line) << "\n";
}

StoreManager::Lock StoreManager::lockDirectory() {
    if (lockFd_ >= 0 || dir_.empty()) return Lock::Held;
    lockTried_ = true;
    // The directory itself, not a file in it: a lock file can be deleted,
    // replaced by a link or a directory while a copy plays, and a second copy
    // would then lock something else.
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = errno;
        ::close(fd);
        fd = -1;
        if (err == EWOULDBLOCK) return Lock::Busy;
    }
    if (fd >= 0) {
        lockFd_ = fd;
        return Lock::Held;
    }
    if (::access(dir_.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        report("cannot lock the data directory " + dir_ + " (" + std::strerror(err) +
               "); it cannot be written either, so nothing is saved, and the game plays on without the lock");
        return Lock::Unavailable;
    }
    report("cannot lock the data directory " + dir_ + " (" + std::strerror(err) + ")");
    return Lock::Failed;
}

void StoreManager::removeStaleTemporaries(const std::string& path) {
    // Left by a flush that a crash cut short. Another copy of the program
    // may be writing its own right now, so only the lock holder clears them.
    if (!holdsLock()) return;
    fs::path p(path);
    std::string prefix = p.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rmEc;
        if (it->path().filename().string().rfind(prefix, 0) == 0) fs::remove(it->path(), rmEc);
    }
}

void StoreManager::setAside(SharedObject& so, const std::string& problem) {
    // Keep the unreadable file for inspection; the store starts empty and the
    // first-run defaults rebuild it. A link is moved, never its target.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string base = so.path_ + ".unreadable-" + std::to_string(stamp);
    std::string aside = base;
    std::error_code ec;
    for (int k = 1; fs::symlink_status(aside, ec).type() != fs::file_type::not_found && k < 1000; ++k)
        aside = base + "-" + std::to_string(k);
    fs::rename(so.path_, aside, ec);
    report("store '" + so.name_ + "' could not be read (" + problem + "); set aside as " + aside +
           (ec ? " failed: " + ec.message() : "") + "; starting empty");
    so.data = makeObject();
    so.lastWritten_ = 0;
}

void StoreManager::load(SharedObject& so) {
    Resolved target = resolveLinks(so.path_);
    if (!target.error.empty()) {
        // Nothing can be read and nothing moved; the game plays on with a new
        // store, and each save tries again.
        report("store '" + so.name_ + "' cannot be opened (" + target.error + "); playing on with a new store");
        so.lastWritten_ = 0;
        return;
    }
    if (!target.exists) return;  // a first start
    if (!S_ISREG(target.mode)) {
        setAside(so, target.path + " is " + fileKindName(target.mode) + ", not a regular file");
        return;
    }
    try {
        // The text goes as soon as the values are made from it.
        Value v = parseJsonValue(readRegularFile(target.path));
        if (!v.isObject()) throw std::runtime_error("not a key-value object");
        so.data = v.asObject();
    } catch (const std::exception& e) {
        setAside(so, e.what());
        return;
    }
    // What a save of the unchanged data would write.
    auto text = serialize(so.data);
    so.lastWritten_ = text ? textHash(*text) : 0;
}

SharedObject& StoreManager::getLocal(const std::string& name) {
    if (!validName(name)) throw std::invalid_argument("bad store name '" + name + "'");
    auto it = stores_.find(name);
    if (it != stores_.end()) return *it->second;

    auto so = std::make_unique<SharedObject>();
    so->owner_ = this;
    so->name_ = name;
    so->data = makeObject();
    so->lastWritten_ = textHash(*serialize(so->data));
    if (!dir_.empty()) {
        recoverJournal();
        so->path_ = (fs::path(dir_) / (name + ".json")).string();
        removeStaleTemporaries(so->path_);
        load(*so);
    }
    auto& ref = *so;
    stores_[name] = std::move(so);
    return ref;
}

void StoreManager::flushDirty() {
    for (auto& [name, so] : stores_)
        if (so->dirty()) so->flush();
}

}  // namespace zx
