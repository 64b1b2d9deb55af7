#pragma once

#include <stdexcept>
#include <string>

namespace vadoveru {

// Base of every error the program raises. The message is program text (Windows-1252).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

} // namespace vadoveru
