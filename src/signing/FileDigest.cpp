/*
 * Computes SHA-256 with libsodium, either of bytes in memory or of a file read in fixed-size
 * blocks while its byte count is added up, and converts a digest to and from 64 hex digits.
 */
#include "signing/FileDigest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sodium.h>
#include <vector>

#include "core/Text1252.h"
#include "signing/KeyText.h"
#include "signing/SodiumInit.h"

namespace vadoveru::signing {

// The Sha256 array has exactly as many bytes as libsodium writes for a digest.
static_assert(crypto_hash_sha256_BYTES == std::tuple_size_v<Sha256>);

Sha256 Sha256Of(std::string_view bytes) {
    InitSodium();
    Sha256 digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return digest;
}

FileDigest DigestOfFile(const std::string& path) {
    InitSodium();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw SigningError(W("Não foi possível abrir ") + path + ": " + std::strerror(errno));
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    FileDigest result;
    // Reading in 256 KiB blocks keeps memory use the same for any file size; size is the sum of
    // the bytes each read returned.
    std::vector<unsigned char> block(256 * 1024);
    std::size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
        crypto_hash_sha256_update(&state, block.data(), got);
        result.size += got;
    }
    // A read returning 0 means either end of file or an error, and ferror tells which; errno is
    // saved before fclose, which may change it.
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed)
        throw SigningError(W("Não foi possível ler ") + path + ": " + std::strerror(error));
    crypto_hash_sha256_final(&state, result.sha256.data());
    return result;
}

std::string Sha256Text(const Sha256& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        // The high nibble comes first, so byte 0xA5 becomes "a5".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::optional<Sha256> ParseSha256(std::string_view text) {
    if (text.size() != 64)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    Sha256 digest{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = value(text[2 * i]), low = value(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Two digits make one byte: "Ff" gives 15 * 16 + 15 = 255.
        digest[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return digest;
}

} // namespace vadoveru::signing
