// A fresh data directory for one benchmark, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace bench {

// Owns a uniquely named directory under the system temp directory for its lifetime; copying is
// deleted so only one object ever removes it.
struct DataDir {
    std::string path;
    DataDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zumbrix-bench-XXXXXX").string();
        // mkdtemp fills in the six X's in place and creates the directory, so the buffer must be
        // writable.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        path = tmpl;
    }
    ~DataDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(path, ec);
    }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
};

}  // namespace bench
