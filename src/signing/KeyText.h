#pragma once

// Ed25519 keys as text a person can copy: one line of base64 (standard alphabet, with padding).
// A public key is 44 characters (32 bytes), a secret key 88 (64 bytes: the seed, then the public key).
// Key files hold one key per line; blank lines and lines starting with "#" are comments.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Exception.h"

namespace vadoveru::signing {

using PublicKey = std::array<std::uint8_t, 32>;
using SecretKey = std::array<std::uint8_t, 64>;

// A key, a key file or a manifest that cannot be used. The message says why (program text).
class SigningError : public Exception {
public:
    using Exception::Exception;
};

std::string EncodeBase64(const std::uint8_t* data, std::size_t size);
// The bytes of canonical base64 text of exactly `size` bytes; empty for anything else.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text, std::size_t size);

std::string PublicKeyText(const PublicKey& key);
std::string SecretKeyText(const SecretKey& key);
// Raise SigningError saying what is wrong (a secret key given for a public one, a wrong length, ...).
PublicKey ParsePublicKey(std::string_view text);
SecretKey ParseSecretKey(std::string_view text);

// The public keys of a key file, in file order. Raises SigningError naming the line of a bad one.
std::vector<PublicKey> ParsePublicKeyFile(std::string_view text);
// The one secret key of a secret key file.
SecretKey ParseSecretKeyFile(std::string_view text);

// The files vadoveru-sign keygen writes: a comment saying what the key is for, then the key.
std::string PublicKeyFileText(const PublicKey& key);
std::string SecretKeyFileText(const SecretKey& key);

} // namespace vadoveru::signing
