/*
 * Wraps libsodium's Ed25519 calls for the signing code. Each entry point first calls InitSodium,
 * then works on fixed-size byte arrays whose lengths the static checks tie to libsodium's own
 * constants. Key pairs come from the system's random source, a secret key's public half is
 * re-derived from its seed, and signatures are made and checked detached from the message.
 */
#include "signing/Signature.h"

#include <sodium.h>

#include "core/Text1252.h"
#include "signing/SodiumInit.h"

namespace vadoveru::signing {

// If the array sizes in KeyText.h or Signature.h change, the build fails instead of letting
// libsodium read or write past an array.
static_assert(crypto_sign_PUBLICKEYBYTES == std::tuple_size_v<PublicKey>);
static_assert(crypto_sign_SECRETKEYBYTES == std::tuple_size_v<SecretKey>);
static_assert(crypto_sign_BYTES == std::tuple_size_v<Signature>);

void InitSodium() {
    if (sodium_init() < 0)
        throw SigningError(W("A biblioteca de assinaturas (libsodium) não pôde ser iniciada."));
}

KeyPair MakeKeyPair() {
    InitSodium();
    KeyPair pair;
    crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

PublicKey PublicKeyOf(const SecretKey& secretKey) {
    InitSodium();
    // The secret key holds its seed and its public key: both halves must agree.
    PublicKey fromSeed{};
    SecretKey regenerated{};
    // Only the seed at the start of the secret key is read. Rebuilding the whole key from it and
    // comparing in constant time shows whether the stored public half belongs to that seed.
    crypto_sign_seed_keypair(fromSeed.data(), regenerated.data(), secretKey.data());
    const bool agree = sodium_memcmp(regenerated.data(), secretKey.data(), regenerated.size()) == 0;
    sodium_memzero(regenerated.data(), regenerated.size());
    if (!agree)
        throw SigningError(W("A chave secreta está corrompida: suas duas metades não combinam."));
    return fromSeed;
}

Signature Sign(std::string_view message, const SecretKey& secretKey) {
    InitSodium();
    Signature signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secretKey.data());
    return signature;
}

bool Verify(std::string_view message, const Signature& signature, const PublicKey& publicKey) {
    InitSodium();
    return crypto_sign_verify_detached(signature.data(),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       publicKey.data()) == 0;
}

} // namespace vadoveru::signing
