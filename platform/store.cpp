#include "platform/store.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

std::string serialize(const ObjectPtr& data) { return toJson(Value(data)).dump(2) + "\n"; }

bool validName(const std::string& n) {
    if (n.empty() || n.size() > 64) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

void writeAll(int fd, const std::string& s, const std::string& path) {
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = ::write(fd, s.data() + off, s.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        }
        off += static_cast<size_t>(n);
    }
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

void writeFileAtomically(const std::string& path, const std::string& content) {
    fs::path p(path);
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + tmp + ": " + std::strerror(errno));
    try {
        writeAll(fd, content, tmp);
        if (::fsync(fd) != 0) throw std::runtime_error("cannot sync " + tmp + ": " + std::strerror(errno));
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot replace " + path + ": " + std::strerror(err));
    }
    // The rename itself must reach the disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

bool SharedObject::dirty() const { return serialize(data) != lastWritten_; }

bool SharedObject::flush() {
    ++flushes_;
    std::string s = serialize(data);
    if (path_.empty()) {  // a store kept in memory only
        lastWritten_ = s;
        return true;
    }
    std::string problem;
    Resolved target = resolveLinks(path_);
    if (!target.error.empty()) {
        problem = target.error;
    } else if (target.exists && !S_ISREG(target.mode)) {
        // Never replace a directory, a FIFO or a device that a link points at.
        problem = target.path + " is " + fileKindName(target.mode) + ", not a regular file";
    } else {
        try {
            writeFileAtomically(target.path, s);
            lastWritten_ = s;
            return true;
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    std::string line = "store '" + name_ + "' not saved: " + problem;
    if (owner_)
        owner_->report(line);
    else
        std::cerr << "zumbrix: " << logLine(line) << "\n";
    return false;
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
    std::string path = (fs::path(dir_) / kLockFile).string();
    // The file stays when the process ends: removing it could let a third
    // copy lock a new file while the second still waits on the old one.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | flags);
    if (fd < 0) {
        report("cannot lock the data directory " + dir_ + " (" + path + ": " + std::strerror(errno) +
               "); playing on without the lock");
        return Lock::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Lock::Busy;
        report("cannot lock the data directory " + dir_ + " (" + std::strerror(err) + "); playing on without the lock");
        return Lock::Unavailable;
    }
    lockFd_ = fd;
    return Lock::Held;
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
    so.lastWritten_ = "";
}

void StoreManager::load(SharedObject& so) {
    Resolved target = resolveLinks(so.path_);
    if (!target.error.empty()) {
        // Nothing can be read and nothing moved; the game plays on with a new
        // store, and each save tries again.
        report("store '" + so.name_ + "' cannot be opened (" + target.error + "); playing on with a new store");
        so.lastWritten_ = "";
        return;
    }
    if (!target.exists) return;  // a first start
    if (!S_ISREG(target.mode)) {
        setAside(so, target.path + " is " + fileKindName(target.mode) + ", not a regular file");
        return;
    }
    try {
        std::string text = readRegularFile(target.path);
        auto j = parseJson(text);
        if (!j.is_object()) throw std::runtime_error("not a key-value object");
        so.data = fromJson(j).asObject();
        so.lastWritten_ = serialize(so.data);
    } catch (const std::exception& e) {
        setAside(so, e.what());
    }
}

SharedObject& StoreManager::getLocal(const std::string& name) {
    if (!validName(name)) throw std::invalid_argument("bad store name '" + name + "'");
    auto it = stores_.find(name);
    if (it != stores_.end()) return *it->second;

    auto so = std::make_unique<SharedObject>();
    so->owner_ = this;
    so->name_ = name;
    so->data = makeObject();
    so->lastWritten_ = serialize(so->data);
    if (!dir_.empty()) {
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
