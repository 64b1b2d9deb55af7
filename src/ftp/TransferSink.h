#pragma once

// Where the bytes of a data connection go: a text in memory or a local file.

#include <cstdint>
#include <cstdio>
#include <string>

namespace vadoveru::ftp {

class TransferSink {
public:
    virtual ~TransferSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
    virtual std::int64_t Position() const = 0;
};

class StringSink : public TransferSink {
public:
    void Write(const char* data, std::size_t size) override { Text.append(data, size); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(Text.size()); }
    std::string Text;
};

// A local file opened anew (empty) or for writing at its end. Errors raise Exception.
class FileSink : public TransferSink {
public:
    FileSink(const std::string& path, bool append);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Write(const char* data, std::size_t size) override;
    std::int64_t Position() const override { return position_; }
    // Flushes the file to the disk and closes it; raises when what was written could not be stored.
    void Close();

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::int64_t position_ = 0;
};

} // namespace vadoveru::ftp
