#pragma once

// Ed25519 signatures (libsodium).

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "signing/KeyText.h"

namespace vadoveru::signing {

using Signature = std::array<std::uint8_t, 64>;

struct KeyPair {
    PublicKey publicKey{};
    SecretKey secretKey{};
};

// A new key pair from the system's random source.
KeyPair MakeKeyPair();
// The public half of a secret key; raises SigningError when its two halves do not belong together.
PublicKey PublicKeyOf(const SecretKey& secretKey);

Signature Sign(std::string_view message, const SecretKey& secretKey);
bool Verify(std::string_view message, const Signature& signature, const PublicKey& publicKey);

} // namespace vadoveru::signing
