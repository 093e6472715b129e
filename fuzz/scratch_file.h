// A file in a private temporary directory that a fuzz target rewrites with
// each input, for loaders that read from a path. Diagnostics that the loaders
// print on std::cerr are silenced: each input would print one.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace fuzz {

class ScratchFile {
public:
    explicit ScratchFile(const std::string& name) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zx-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir_ = tmpl;
        path_ = dir_ + "/" + name;
        std::cerr.setstate(std::ios::badbit);
    }
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }
    const std::string& path() const { return path_; }
    // Empties the directory and writes the input as the file.
    void write(const uint8_t* data, size_t size) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) std::filesystem::remove_all(e.path(), ec);
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) std::abort();
        if (size && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }

private:
    std::string dir_, path_;
};

}  // namespace fuzz
