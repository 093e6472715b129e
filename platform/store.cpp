#include "platform/store.h"

#include <dirent.h>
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
#include <functional>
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

// Where a store file really is: the name itself, or the end of the chain of
// links that starts there, as a name relative to the directory `dirFd` (a
// relative link leads on from the directory the link lies in; an absolute
// one goes where it points). `dirShown` names the directory in messages.
struct Resolved {
    std::string name;
    bool exists = false;
    mode_t mode = 0;
    std::string error;  // set when the name could not be looked at
};

std::string shownAt(const std::string& dirShown, const std::string& name) {
    return fs::path(name).is_absolute() ? name : (fs::path(dirShown) / name).string();
}

Resolved resolveLinks(int dirFd, const std::string& dirShown, const std::string& start) {
    std::string cur = start;
    auto failed = [&](int err) { return Resolved{cur, false, 0, shownAt(dirShown, cur) + ": " + std::strerror(err)}; };
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::fstatat(dirFd, cur.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return {cur, false, 0, ""};
            return failed(errno);
        }
        if (!S_ISLNK(st.st_mode)) return {cur, true, st.st_mode, ""};
        char buf[PATH_MAX];
        ssize_t n = ::readlinkat(dirFd, cur.c_str(), buf, sizeof buf);
        if (n < 0) return failed(errno);
        if (static_cast<size_t>(n) >= sizeof buf) return failed(ENAMETOOLONG);
        fs::path target(std::string(buf, static_cast<size_t>(n)));
        cur = target.is_absolute() ? target.string() : (fs::path(cur).parent_path() / target).string();
    }
    cur = start;
    return failed(ELOOP);
}

// Atomically replaces `name`, relative to the open directory `dirFd` (an
// absolute name is used as it stands), with `content`: written to a
// temporary file beside it, synced and renamed over it. Messages name it as
// `shown`. `beforeRename` is called when the temporary file is whole. Throws
// std::runtime_error.
void writeAtomically(int dirFd, const std::string& name, const std::string& content, const std::string& shown,
                     const std::function<void()>& beforeRename) {
    const std::string suffix = ".tmp-" + std::to_string(::getpid());
    const std::string tmp = name + suffix, tmpShown = shown + suffix;
    int fd = ::openat(dirFd, tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + tmpShown + ": " + std::strerror(errno));
    std::string problem;
    // Past a file-size limit the write fails with EFBIG (the signal the
    // kernel raises with it does not end the program), and is reported here
    // like any other failed write.
    if (!writeFully(fd, content))
        problem = "cannot write " + tmpShown + ": " + std::strerror(errno);
    else if (::fsync(fd) != 0)
        problem = "cannot sync " + tmpShown + ": " + std::strerror(errno);
    if (::close(fd) != 0 && problem.empty()) problem = "cannot write " + tmpShown + ": " + std::strerror(errno);
    if (!problem.empty()) {
        ::unlinkat(dirFd, tmp.c_str(), 0);
        throw std::runtime_error(problem);
    }
    if (beforeRename) beforeRename();
    if (::renameat(dirFd, tmp.c_str(), dirFd, name.c_str()) != 0) {
        int err = errno;
        ::unlinkat(dirFd, tmp.c_str(), 0);
        throw std::runtime_error("cannot replace " + shown + ": " + std::strerror(err));
    }
    // The rename itself must reach the disk too.
    std::string parent = fs::path(name).parent_path().string();
    int dfd = parent.empty() ? dirFd : ::openat(dirFd, parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // Some file systems cannot sync a directory (EINVAL), nor can a
        // descriptor opened only to find files in it (EBADF); an I/O error
        // is a failed write.
        int rc = ::fsync(dfd);
        int err = errno;
        if (dfd != dirFd) ::close(dfd);
        if (rc != 0 && err == EIO) throw std::runtime_error("cannot sync the directory of " + shown + ": " + std::strerror(err));
    }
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
std::string storeTarget(int dirFd, const std::string& dirShown, const std::string& file, std::string& problem) {
    Resolved target = resolveLinks(dirFd, dirShown, file);
    if (!target.error.empty()) {
        problem = target.error;
    } else if (target.exists && !S_ISREG(target.mode)) {
        // Never replace a directory, a FIFO or a device that a link points at.
        problem = shownAt(dirShown, target.name) + " is " + fileKindName(target.mode) + ", not a regular file";
    }
    return target.name;
}

// The temporary file a write of `base` makes: base.tmp-PID.
bool isTemporaryOf(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".tmp-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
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
        ready.push_back({so, std::move(*text), ""});
    }
    if (ready.empty()) return ok;
    // Said once, when it is found; from then on nothing is written.
    if (directoryGone()) return false;
    const int dirFd = openDirectory();
    std::vector<Ready> writable;
    for (auto& r : ready) {
        std::string problem = dirFd < 0 ? dirError_ : "";
        if (problem.empty()) r.target = storeTarget(dirFd, dir_, r.so->file_, problem);
        if (!problem.empty()) {
            notSaved(*r.so, problem);
            continue;
        }
        writable.push_back(std::move(r));
    }
    if (writable.empty()) return ok;

    // Several files: their new contents go to the journal first, so that a
    // kill between two of them is finished at the next start.
    bool journal = false;
    if (writable.size() > 1) {
        std::string text = kJournalHeader;
        for (const auto& r : writable)
            text += r.so->name_ + " " + std::to_string(r.text.size()) + "\n" + r.text;
        text += kJournalEnd;
        try {
            writeFile(kJournalFile, text);
            journal = true;
        } catch (const std::exception& e) {
            // Without it the stores are still written, one after the other.
            report(std::string("the journal of this save could not be written: ") + e.what());
        }
    }
    for (size_t i = 0; i < writable.size(); ++i) {
        if (i > 0 && betweenWrites_) betweenWrites_();
        auto& r = writable[i];
        try {
            writeFile(r.target, r.text);
            r.so->lastWritten_ = textHash(r.text);
        } catch (const std::exception& e) {
            notSaved(*r.so, e.what());
        }
    }
    // Removed even when a store failed: replayed later it would put back an
    // old state over newer ones.
    if (journal && ::unlinkat(dirFd, kJournalFile, 0) != 0)
        report("cannot remove " + shown(kJournalFile) + ": " + std::strerror(errno));
    return ok;
}

void StoreManager::writeFile(const std::string& name, const std::string& content) {
    std::function<void()> hook;
    if (beforeRename_) hook = [this, &name] { beforeRename_(name); };
    writeAtomically(dirFd_, name, content, shown(name), hook);
}

std::string StoreManager::shown(const std::string& name) const { return shownAt(dir_, name); }

int StoreManager::openDirectory() {
    if (dirOpened_ || dir_.empty()) return dirFd_;
    dirOpened_ = true;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(dir_.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        // A manager that was not asked to lock its directory makes it, as
        // the first write would.
        std::error_code ec;
        fs::create_directories(dir_, ec);
        fd = ::open(dir_.c_str(), flags);
    }
    // A directory that may be searched but not listed: its files can still
    // be reached through a descriptor that only finds them.
    if (fd < 0 && errno == EACCES) fd = ::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) dirError_ = dir_ + ": " + std::strerror(errno);
    dirFd_ = fd;
    return fd;
}

bool StoreManager::directoryGone() {
    if (gone_) return true;
    if (dirFd_ < 0) return false;
    struct stat held {}, named {};
    bool gone = false;
    if (::fstat(dirFd_, &held) != 0 || held.st_nlink == 0)
        gone = true;  // removed
    else if (::stat(dir_.c_str(), &named) != 0)
        gone = errno == ENOENT || errno == ENOTDIR;
    else
        gone = named.st_dev != held.st_dev || named.st_ino != held.st_ino;  // moved, or another made in its place
    if (gone) {
        // The directory is no longer where a second copy would look for it:
        // that copy may now hold whatever stands there, so nothing is written
        // there, nor into the directory wherever it went.
        gone_ = true;
        report("the data directory " + dir_ +
               " is gone (removed or replaced while the game ran); changes from now on are not saved");
    }
    return gone_;
}

void StoreManager::startUp() {
    if (started_ || dir_.empty()) return;
    started_ = true;
    // Another copy holds the directory and may be writing there now.
    if (lockTried_ && !holdsLock()) return;
    if (openDirectory() < 0 || directoryGone()) return;
    recoverJournal();
    if (holdsLock()) removeStaleTemporaries();
}

void StoreManager::recoverJournal() {
    const std::string path = shown(kJournalFile);
    struct stat st {};
    if (::fstatat(dirFd_, kJournalFile, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    std::string text;
    try {
        text = readRegularFileAt(dirFd_, kJournalFile, path, 8 * kMaxFileBytes);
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
            std::string target = storeTarget(dirFd_, dir_, e.name + ".json", problem);
            try {
                if (!problem.empty()) throw std::runtime_error(problem);
                writeFile(target, text.substr(e.from, e.size));
            } catch (const std::exception& ex) {
                report("store '" + e.name + "' not finished from the journal: " + ex.what());
            }
        }
    }
    if (::unlinkat(dirFd_, kJournalFile, 0) != 0) report("cannot remove " + path + ": " + std::strerror(errno));
}

void StoreManager::removeStaleTemporaries() {
    // Left by a write that a kill cut short, of a store or of the journal.
    // With the lock held nobody else writes here, so every one is stale.
    int fd = ::openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        report("cannot look for temporary files left in " + dir_ + ": " + std::strerror(errno));
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        size_t cut = name.rfind(".tmp-");
        if (cut == std::string::npos) continue;
        std::string base = name.substr(0, cut);
        bool ours = base == kJournalFile ||
                    (base.size() > 5 && base.compare(base.size() - 5, 5, ".json") == 0 && validName(base.substr(0, base.size() - 5)));
        if (ours && isTemporaryOf(name, base)) stale.push_back(name);
    }
    ::closedir(d);
    for (const auto& name : stale)
        if (::unlinkat(dirFd_, name.c_str(), 0) != 0 && errno != ENOENT)
            report("cannot remove the temporary file " + shown(name) + ": " + std::strerror(errno));
}

StoreManager::StoreManager(std::string dataDir) : dir_(std::move(dataDir)) {}

StoreManager::~StoreManager() {
    if (dirFd_ >= 0) ::close(dirFd_);  // closing it ends the lock
}

void StoreManager::report(const std::string& line) {
    reports_.push_back(line);
    std::cerr << "zumbrix: " << logLine(line) << "\n";
}

StoreManager::Lock StoreManager::lockDirectory() {
    if (locked_ || dir_.empty()) return Lock::Held;
    lockTried_ = true;
    // The directory itself, not a file in it: a lock file can be deleted,
    // replaced by a link or a directory while a copy plays, and a second copy
    // would then lock something else. The same descriptor is the one every
    // store is reached through.
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = errno;
        ::close(fd);
        fd = -1;
        if (err == EWOULDBLOCK) return Lock::Busy;
    }
    if (fd >= 0) {
        if (dirFd_ >= 0) ::close(dirFd_);
        dirFd_ = fd;
        dirOpened_ = true;
        dirError_.clear();
        locked_ = true;
        return Lock::Held;
    }
    if (::access(dir_.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        report("cannot lock the data directory " + dir_ + " (" + std::strerror(err) +
               "); it cannot be written either, so nothing is saved, and the game plays on without the lock");
        openDirectory();  // its stores are still read through a descriptor, where one can be had
        return Lock::Unavailable;
    }
    report("cannot lock the data directory " + dir_ + " (" + std::strerror(err) + ")");
    return Lock::Failed;
}

void StoreManager::setAside(SharedObject& so, const std::string& problem) {
    so.data = makeObject();
    so.lastWritten_ = 0;
    if (directoryGone()) {
        report("store '" + so.name_ + "' could not be read (" + problem + "); starting empty");
        return;
    }
    // Keep the unreadable file for inspection; the store starts empty and the
    // first-run defaults rebuild it. A link is moved, never its target.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string base = so.file_ + ".unreadable-" + std::to_string(stamp);
    std::string aside = base;
    struct stat st {};
    for (int k = 1; ::fstatat(dirFd_, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && k < 1000; ++k)
        aside = base + "-" + std::to_string(k);
    std::string failed;
    if (::renameat(dirFd_, so.file_.c_str(), dirFd_, aside.c_str()) != 0) failed = std::string(" failed: ") + std::strerror(errno);
    report("store '" + so.name_ + "' could not be read (" + problem + "); set aside as " + shown(aside) + failed +
           "; starting empty");
}

void StoreManager::load(SharedObject& so) {
    int fd = openDirectory();
    Resolved target;
    if (fd < 0)
        target.error = dirError_;
    else
        target = resolveLinks(fd, dir_, so.file_);
    if (!target.error.empty()) {
        // Nothing can be read and nothing moved; the game plays on with a new
        // store, and each save tries again.
        report("store '" + so.name_ + "' cannot be opened (" + target.error + "); playing on with a new store");
        so.lastWritten_ = 0;
        return;
    }
    if (!target.exists) return;  // a first start
    if (!S_ISREG(target.mode)) {
        setAside(so, shown(target.name) + " is " + fileKindName(target.mode) + ", not a regular file");
        return;
    }
    try {
        // The text goes as soon as the values are made from it.
        Value v = parseJsonValue(readRegularFileAt(fd, target.name, shown(target.name)));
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
        startUp();
        so->file_ = name + ".json";
        so->path_ = shown(so->file_);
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
