#include "platform/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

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
    try {
        writeFileAtomically(path_, s);
        lastWritten_ = s;
        return true;
    } catch (const std::exception& e) {
        std::cerr << "zumbrix: store '" << name_ << "' not saved: " << e.what() << "\n";
        return false;
    }
}

StoreManager::StoreManager(std::string dataDir) : dir_(std::move(dataDir)) {}

void StoreManager::report(const std::string& line) {
    reports_.push_back(line);
    std::cerr << "zumbrix: " << line << "\n";
}

SharedObject& StoreManager::getLocal(const std::string& name) {
    if (!validName(name)) throw std::invalid_argument("bad store name '" + name + "'");
    auto it = stores_.find(name);
    if (it != stores_.end()) return *it->second;

    auto so = std::make_unique<SharedObject>();
    so->name_ = name;
    so->data = makeObject();
    if (!dir_.empty()) so->path_ = (fs::path(dir_) / (name + ".json")).string();
    so->lastWritten_ = serialize(so->data);

    if (!so->path_.empty()) {
        // Temporary files of a flush that a crash cut short are of no use.
        std::error_code ec;
        std::string prefix = name + ".json.tmp-";
        for (const auto& e : fs::directory_iterator(dir_, ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0) fs::remove(e.path(), ec);
    }
    if (!so->path_.empty() && fs::exists(so->path_)) {
        std::string problem;
        try {
            std::ifstream in(so->path_, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            if (!in && !in.eof()) throw std::runtime_error("cannot read");
            auto j = nlohmann::json::parse(ss.str());
            if (!j.is_object()) throw std::runtime_error("not a key-value object");
            so->data = fromJson(j).asObject();
            so->lastWritten_ = serialize(so->data);
        } catch (const std::exception& e) {
            problem = e.what();
        }
        if (!problem.empty()) {
            // Keep the unreadable file for inspection; the store starts empty
            // and the first-run defaults rebuild it.
            auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
            std::string aside = so->path_ + ".unreadable-" + std::to_string(stamp);
            for (int k = 1; fs::exists(aside); ++k)
                aside = so->path_ + ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(k);
            std::error_code ec;
            fs::rename(so->path_, aside, ec);
            report("store '" + name + "' could not be read (" + problem + "); set aside as " + aside +
                   (ec ? " failed: " + ec.message() : "") + "; starting empty");
            so->data = makeObject();
            so->lastWritten_ = "";
        }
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
