#pragma once

// A file holding one fuzz input, for targets that read their input from a file as the program does.
// It lies in memory (/dev/shm) where there is one, since a disk-backed /tmp makes each run slow, and
// is removed when the object goes away.

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vadoveru::fuzz {

class ScratchFile {
public:
    static std::string PathFor(const char* suffix) {
        const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/vadoveru-fuzz-" + std::to_string(::getpid()) + suffix;
    }
    ScratchFile(const char* suffix, const void* data, std::size_t size) : path_(PathFor(suffix)) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace vadoveru::fuzz
