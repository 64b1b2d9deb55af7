#include "ftp/TransferSink.h"

#include <cerrno>
#include <cstring>

#include "core/Exception.h"
#include "platform/Files.h"

namespace vadoveru::ftp {

FileSink::FileSink(const std::string& path, bool append) : path_(path) {
    file_ = platform::OpenFileForWriting(path, append);
    if (!file_)
        throw Exception("Cannot create file " + path + ". " + platform::LastFileError());
    // Blocks arrive whole; a second buffer would only copy them again.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (append) {
        std::fseek(file_, 0, SEEK_END);
        position_ = std::ftell(file_);
    }
}

FileSink::~FileSink() {
    if (file_)
        std::fclose(file_);
}

void FileSink::Write(const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file_) != size)
        throw Exception("Cannot write file " + path_ + ". " + std::strerror(errno));
    position_ += static_cast<std::int64_t>(size);
}

void FileSink::Close() {
    std::FILE* f = file_;
    file_ = nullptr;
    if (!f)
        return;
    // The bytes reach the disk before the file can replace another: after a power cut the file holds
    // what arrived, never zeros under the server's time stamp.
    if (!platform::FlushFileToDisk(f)) {
        const std::string reason = platform::LastFileError();
        std::fclose(f);
        throw Exception("Cannot write file " + path_ + ". " + reason);
    }
    if (std::fclose(f) != 0)
        throw Exception("Cannot write file " + path_ + ". " + std::strerror(errno));
}

} // namespace vadoveru::ftp
