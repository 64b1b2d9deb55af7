#pragma once

// The size and SHA-256 of a file's bytes, and SHA-256 as text (64 lower-case hex digits).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vadoveru::signing {

using Sha256 = std::array<std::uint8_t, 32>;

struct FileDigest {
    std::uint64_t size = 0;
    Sha256 sha256{};
};

Sha256 Sha256Of(std::string_view bytes);
// Reads the file at a path of this system (no Windows-form mapping). Raises SigningError when it
// cannot be opened or read; the message names the path.
FileDigest DigestOfFile(const std::string& path);

std::string Sha256Text(const Sha256& digest);
// 64 hex digits, either letter case; empty for anything else.
std::optional<Sha256> ParseSha256(std::string_view text);

} // namespace vadoveru::signing
