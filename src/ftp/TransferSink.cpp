#include "ftp/TransferSink.h"

#include <cerrno>
#include <cstring>

#include "core/Exception.h"

namespace vadoveru::ftp {
namespace {

std::string Reason() {
    return std::strerror(errno);
}

} // namespace

FileSink::FileSink(const std::string& path, bool append) : path_(path) {
    file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file_)
        throw Exception("Cannot create file " + path + ". " + Reason());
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
        throw Exception("Cannot write file " + path_ + ". " + Reason());
    position_ += static_cast<std::int64_t>(size);
}

void FileSink::Close() {
    std::FILE* f = file_;
    file_ = nullptr;
    if (f && std::fclose(f) != 0)
        throw Exception("Cannot write file " + path_ + ". " + Reason());
}

} // namespace vadoveru::ftp
