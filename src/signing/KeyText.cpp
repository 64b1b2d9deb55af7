/*
 * Converts Ed25519 keys between raw bytes and one line of standard base64 using libsodium, and
 * reads key files. Parsing trims blanks and checks the length first, so a key of the other kind
 * gets its own message, and then accepts only canonical base64 of the exact byte count. The file
 * readers number every line, skip comments, and put "linha N: " before the error of a bad key
 * line. Parsing a secret key wipes the decoded copy and passes the key through PublicKeyOf before
 * returning it.
 */
#include "signing/KeyText.h"

#include <sodium.h>

#include "core/Text1252.h"
#include "signing/Signature.h"
#include "signing/SodiumInit.h"

namespace vadoveru::signing {
namespace {

// Base64 takes 4 characters for every 3 bytes, padding included: 32 bytes give 4 * 11 = 44, 64
// bytes give 4 * 22 = 88.
constexpr std::size_t kPublicTextSize = 44;
constexpr std::size_t kSecretTextSize = 88;

// Carriage returns are trimmed too, so lines of a CRLF file compare like LF lines.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The key lines of a key file, each with its line number; comments and blank lines left out.
std::vector<std::pair<int, std::string_view>> KeyLines(std::string_view text) {
    std::vector<std::pair<int, std::string_view>> lines;
    int number = 0;
    while (!text.empty()) {
        // The last line may have no newline: find gives npos and substr takes the rest. Skipped
        // lines still count, so the numbers match the file's own line numbers.
        const std::size_t end = text.find('\n');
        const std::string_view line = TrimBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!line.empty() && line.front() != '#')
            lines.emplace_back(number, line);
    }
    return lines;
}

// Callers pass vectors from DecodeBase64, which already have exactly N bytes, so every byte of the
// result is filled.
template <std::size_t N> std::array<std::uint8_t, N> ToArray(const std::vector<std::uint8_t>& bytes) {
    std::array<std::uint8_t, N> result{};
    std::copy(bytes.begin(), bytes.end(), result.begin());
    return result;
}

std::string Line(int number) {
    return "linha " + std::to_string(number) + ": ";
}

} // namespace

std::string EncodeBase64(const std::uint8_t* data, std::size_t size) {
    InitSodium();
    // The encoded length includes a terminating zero: 32 bytes give 45, cut to 44 below.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating zero
    return text;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text, std::size_t size) {
    InitSodium();
    // Canonical text only: the exact length, padding, no unused bits set, nothing ignored.
    if (text.size() != sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL) - 1)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    std::size_t decoded = 0;
    const char* end = nullptr;
    // No ignore set is passed, so any character outside the alphabet fails; the decoded count and
    // the end pointer prove the whole text became exactly `size` bytes.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &decoded, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        decoded != size || end != text.data() + text.size())
        return std::nullopt;
    return bytes;
}

std::string PublicKeyText(const PublicKey& key) {
    return EncodeBase64(key.data(), key.size());
}

std::string SecretKeyText(const SecretKey& key) {
    return EncodeBase64(key.data(), key.size());
}

PublicKey ParsePublicKey(std::string_view text) {
    text = TrimBlanks(text);
    // Checking the secret length first lets a pasted secret key get its own message instead of a
    // plain length error.
    if (text.size() == kSecretTextSize)
        throw SigningError(W("Isto é uma chave secreta, não a chave pública: a chave pública tem 44 "
                             "caracteres. Nunca entregue a chave secreta."));
    if (text.size() != kPublicTextSize)
        throw SigningError(W("Uma chave pública tem 44 caracteres (base64); esta tem ") +
                           std::to_string(text.size()) + ".");
    const auto bytes = DecodeBase64(text, std::tuple_size_v<PublicKey>);
    if (!bytes)
        throw SigningError(W("A chave pública não é base64 válido."));
    return ToArray<std::tuple_size_v<PublicKey>>(*bytes);
}

SecretKey ParseSecretKey(std::string_view text) {
    text = TrimBlanks(text);
    if (text.size() == kPublicTextSize)
        throw SigningError(W("Isto é uma chave pública, não a chave secreta que assina."));
    if (text.size() != kSecretTextSize)
        throw SigningError(W("Uma chave secreta tem 88 caracteres (base64); esta tem ") +
                           std::to_string(text.size()) + ".");
    auto bytes = DecodeBase64(text, std::tuple_size_v<SecretKey>);
    if (!bytes)
        throw SigningError(W("A chave secreta não é base64 válido."));
    const SecretKey key = ToArray<std::tuple_size_v<SecretKey>>(*bytes);
    // The decoded vector is wiped; the returned key is a separate array.
    sodium_memzero(bytes->data(), bytes->size());
    PublicKeyOf(key); // both halves must belong together
    return key;
}

std::vector<PublicKey> ParsePublicKeyFile(std::string_view text) {
    std::vector<PublicKey> keys;
    // The first bad line stops the whole file; no partial list is returned.
    for (const auto& [number, line] : KeyLines(text)) {
        try {
            keys.push_back(ParsePublicKey(line));
        } catch (const SigningError& error) {
            throw SigningError(Line(number) + error.what());
        }
    }
    return keys;
}

SecretKey ParseSecretKeyFile(std::string_view text) {
    const auto lines = KeyLines(text);
    // Comments and blank lines may surround it, but exactly one key line must be present.
    if (lines.size() != 1)
        throw SigningError(W("Um arquivo de chave secreta tem exatamente uma linha de chave; este tem ") +
                           std::to_string(lines.size()) + ".");
    try {
        return ParseSecretKey(lines[0].second);
    } catch (const SigningError& error) {
        throw SigningError(Line(lines[0].first) + error.what());
    }
}

std::string PublicKeyFileText(const PublicKey& key) {
    // The key file is written with CRLF line ends.
    return "# vadoveru-sign public key of the maker: give the line below to the shops\r\n"
           "# (update-keys.txt beside bde.cfg, or the build setting VADOVERU_SIGNING_KEYS).\r\n" +
           PublicKeyText(key) + "\r\n";
}

std::string SecretKeyFileText(const SecretKey& key) {
    return "# vadoveru-sign SECRET key of the maker: whoever holds it signs updates the shops accept.\r\n"
           "# Keep it off the FTP server and the shops' machines; give it to nobody.\r\n" +
           SecretKeyText(key) + "\r\n";
}

} // namespace vadoveru::signing
