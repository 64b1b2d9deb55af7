#pragma once

#include <functional>
#include <string>

namespace vadoveru::platform {

// Opens a web or "mailto:" address with the desktop's default program. Raises Exception when no
// program accepts it.
void ShellOpen(const std::string& address);

// Tests record the addresses instead of opening them; an empty function restores the real service.
void SetShellOpenHook(std::function<void(const std::string& address)> hook);

namespace detail {
// The platform's own opening of an address, behind ShellOpen and its test hook.
void OpenWithSystem(const std::string& address);
} // namespace detail

} // namespace vadoveru::platform
