// Reading files that come from outside the program: stores, settings files,
// content and scripts. Only regular files are read, and only up to a size:
// a FIFO would block the one thread for ever and a device such as /dev/zero
// could be read until memory runs out.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace zx {

// The most any such file may hold.
inline constexpr size_t kMaxFileBytes = 16u << 20;

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a file that is not a regular one is: "a directory", "a FIFO", ...
std::string fileKindName(mode_t mode);

// Why `path` (links followed) cannot be read as a regular file, without
// opening it: "is a FIFO, not a regular file", "does not exist", ...; empty
// when it can.
std::string whyNotRegular(const std::string& path);

// The whole content of the regular file `path`. Throws FileError with a
// message that starts with the path: a file that is missing, unreadable, not
// regular or larger than `maxBytes`.
std::string readRegularFile(const std::string& path, size_t maxBytes = kMaxFileBytes);
// The first `bytes` of the regular file `path` (less when it is shorter),
// whatever its size. Throws FileError as readRegularFile does.
std::string readRegularFileStart(const std::string& path, size_t bytes);

// The same for `name` relative to the open directory `dirFd` (an absolute
// name is used as it stands), so that the file is looked for in that
// directory even when its path now leads elsewhere. Messages start with
// `shown`.
std::string readRegularFileAt(int dirFd, const std::string& name, const std::string& shown,
                              size_t maxBytes = kMaxFileBytes);

}  // namespace zx
