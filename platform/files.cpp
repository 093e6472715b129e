/*
 * Reads files only when they are regular, and names what else a path is in the error. A path is
 * first checked with fstatat, then opened without blocking and checked again through the open
 * descriptor, so a file swapped for a FIFO or device between the two steps is refused.
 * readRegularFileStart reads a fixed prefix. readRegularFileAt reads everything up to a cap,
 * growing its buffer past the size stat reported because a file can grow while it is read.
 * Failures throw FileError with the caller's path first.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zx {

std::string fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISREG(mode)) return "a regular file";
    return "not a file";
}

namespace {

std::string sizeText(size_t bytes) {
    // Whole megabytes print as MB: 16u << 20 gives "16 MB", while 1.5 MB prints as "1572864
    // bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

std::string notRegularText(mode_t mode) { return "is " + fileKindName(mode) + ", not a regular file"; }

std::string whyNotRegularAt(int dirFd, const std::string& name) {
    struct stat st {};
    // Flag 0 follows symbolic links, so a link to a regular file passes.
    if (::fstatat(dirFd, name.c_str(), &st, 0) != 0) return errno == ENOENT ? "does not exist" : std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return notRegularText(st.st_mode);
    return "";
}

}  // namespace

std::string whyNotRegular(const std::string& path) { return whyNotRegularAt(AT_FDCWD, path); }

namespace {

struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};

// An open descriptor of the regular file `name` in `dirFd`, its status in
// `st`; messages start with `path`.
int openRegularAt(int dirFd, const std::string& name, const std::string& path, struct stat& st) {
    if (std::string why = whyNotRegularAt(dirFd, name); !why.empty()) throw FileError(path + ": " + why);
    // Not blocking: should the file have become a FIFO since the check, the
    // open returns at once and the check below refuses it.
    int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw FileError(path + ": " + std::strerror(errno));
    // Closes fd if fstat or the second check throws; its fd is set to -1 once the descriptor is
    // handed to the caller.
    Closer closer{fd};
    if (::fstat(fd, &st) != 0) throw FileError(path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw FileError(path + ": " + notRegularText(st.st_mode));
    closer.fd = -1;
    return fd;
}

}  // namespace

std::string readRegularFileStart(const std::string& path, size_t bytes) {
    struct stat st {};
    Closer closer{openRegularAt(AT_FDCWD, path, path, st)};
    std::string out(bytes, '\0');
    size_t have = 0;
    while (have < bytes) {
        ssize_t n = ::read(closer.fd, out.data() + have, bytes - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(path + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    out.resize(have);
    return out;
}

std::string readRegularFile(const std::string& path, size_t maxBytes) {
    return readRegularFileAt(AT_FDCWD, path, path, maxBytes);
}

std::string readRegularFileAt(int dirFd, const std::string& name, const std::string& path, size_t maxBytes) {
    struct stat st {};
    Closer closer{openRegularAt(dirFd, name, path, st)};
    const int fd = closer.fd;
    const std::string tooLarge = path + ": larger than " + sizeText(maxBytes);
    // Refuses by the size stat reports, before allocating anything.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) throw FileError(tooLarge);
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    // The size may change while reading; read to the end, never past the cap.
    for (;;) {
        if (have == out.size()) {
            if (out.size() > maxBytes) throw FileError(tooLarge);
            // Grows by doubling, at least to 4096, but never beyond maxBytes + 1; filling that one
            // extra byte proves the file is over the cap. For example, with stat size 0 and a 16
            // MB cap, the buffer goes 4096, 8192, ... up to 16 MB + 1.
            out.resize(std::min(maxBytes + 1, std::max<size_t>(out.size() * 2, 4096)));
        }
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(path + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > maxBytes) throw FileError(tooLarge);
    out.resize(have);
    return out;
}

}  // namespace zx
