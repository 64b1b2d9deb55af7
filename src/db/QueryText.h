#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vadoveru::bde {

// The lines of a query's statement. Every change of them (replacing, clearing, adding a line) is
// reported to the owner first, which closes its query: a query never keeps the rows of a statement
// it no longer holds.
class QueryText {
public:
    using value_type = std::string;
    using iterator = std::vector<std::string>::const_iterator;
    using const_iterator = iterator;

    explicit QueryText(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    QueryText(const QueryText&) = delete;
    QueryText& operator=(const QueryText&) = delete;

    QueryText& operator=(std::vector<std::string> lines) {
        onChange_();
        lines_ = std::move(lines);
        return *this;
    }
    void clear() {
        onChange_();
        lines_.clear();
    }
    void push_back(std::string line) {
        onChange_();
        lines_.push_back(std::move(line));
    }

    const std::vector<std::string>& Lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    iterator begin() const { return lines_.begin(); }
    iterator end() const { return lines_.end(); }
    const std::string& operator[](std::size_t i) const { return lines_[i]; }

    friend bool operator==(const QueryText& a, const std::vector<std::string>& b) { return a.lines_ == b; }
    friend bool operator==(const QueryText& a, const QueryText& b) { return a.lines_ == b.lines_; }

private:
    std::function<void()> onChange_;
    std::vector<std::string> lines_;
};

} // namespace vadoveru::bde
