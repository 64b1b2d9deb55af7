#pragma once

// Bytes received on a connection and not yet consumed.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace vadoveru::ftp {

class InputBuffer {
public:
    std::size_t Size() const { return end_ - begin_; }
    const char* Data() const { return data_.data() + begin_; }

    // Room for n more bytes at the end; Commit tells how many were written there.
    char* Reserve(std::size_t n) {
        if (data_.size() - end_ < n) {
            if (Size() > 0)
                std::memmove(data_.data(), data_.data() + begin_, Size());
            end_ -= begin_;
            begin_ = 0;
            if (data_.size() - end_ < n)
                data_.resize(end_ + 4 * n); // spare room, so moving the rest to the front stays rare
        }
        return data_.data() + end_;
    }
    void Commit(std::size_t n) { end_ += n; }

    void Consume(std::size_t n) {
        begin_ += n;
        if (begin_ == end_)
            begin_ = end_ = 0;
    }
    std::string Take(std::size_t n) {
        std::string s(Data(), n);
        Consume(n);
        return s;
    }
    void Clear() { begin_ = end_ = 0; }

private:
    std::vector<char> data_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace vadoveru::ftp
