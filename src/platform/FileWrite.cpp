// Writing files so that they survive, on POSIX systems: the bytes reach the disk before the file
// replaces another, and failures carry the system's reason.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Files.h"

namespace vadoveru::platform {

std::string LastFileError() {
    return std::strerror(errno);
}

std::FILE* OpenFileForWriting(std::string_view path, bool append) {
    // A name that begins with a dot is hidden here by convention: nothing more to do.
    return std::fopen(ResolvePath(path).c_str(), append ? "ab" : "wb");
}

bool FlushFileToDisk(std::FILE* file) {
    if (std::fflush(file) != 0)
        return false;
    int rc;
    do {
        rc = ::fsync(::fileno(file));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

std::optional<std::string> FolderWriteProblem(std::string_view folder) {
    std::string probe = ResolvePath(folder);
    if (!probe.empty() && probe.back() != '/')
        probe += '/';
    probe += ".vadoveru-" + std::to_string(::getpid()) + ".probe-XXXXXX";
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0)
        return std::string(std::strerror(errno));
    ::close(descriptor);
    ::unlink(probe.c_str());
    return std::nullopt;
}

} // namespace vadoveru::platform
