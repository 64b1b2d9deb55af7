#pragma once

// The signed manifest of a release: plain text, one item a line (CR LF or LF).
//
//   vadoveru-manifesto 1
//   data 2025-01-31T14:05:00Z
//   chave 9Vx0...= (the signer's public key)
//   arquivo 300000 9f86d081...0a08 Lumbrano.rar
//   arquivo 17 2c26b46b...e7ae LEIAME.TXT
//   assinatura Zm9v...== (Ed25519, 64 bytes in base64)
//
// "data" is the release's date-time in UTC; later releases have later dates. Each "arquivo" line
// gives a file of the folder: its size in bytes, its SHA-256 and its name (the rest of the line, as
// the FTP server lists it). The signature covers every line before it, each ended by LF alone, so a
// transfer that changes line ends does not break it; any other change does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "signing/FileDigest.h"
#include "signing/KeyText.h"
#include "signing/Signature.h"

namespace vadoveru::signing {

// The manifest's name in the maker's FTP folder.
inline constexpr const char* kManifestName = "vadoveru-manifesto.txt";
// A longer text is refused unread (about 10,000 files).
inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

struct ManifestEntry {
    std::string name;
    std::uint64_t size = 0;
    Sha256 sha256{};
};

struct Manifest {
    std::string date; // "YYYY-MM-DDTHH:MM:SSZ": as text, later dates sort after earlier ones
    PublicKey key{};
    std::vector<ManifestEntry> files;
    Signature signature{};
    std::string signedText; // what the signature covers

    // The entry of that name (exact bytes), or null.
    const ManifestEntry* Find(std::string_view name) const;
};

// Reads a manifest. Raises SigningError for anything but a whole, well-formed manifest; the message
// names the line and what is wrong. The signature is read, not verified.
Manifest ParseManifest(std::string_view text);

// Whether the signature is the manifest key's signature of the manifest's text.
bool SignatureValid(const Manifest& manifest);

// The signed manifest text (CR LF line ends) of these files, in the given order, dated `date` and
// signed with the secret key. Raises SigningError for a bad date, name or duplicate name.
std::string WriteManifest(const std::string& date, const std::vector<ManifestEntry>& files,
                          const SecretKey& secretKey);

// Release dates: "YYYY-MM-DDTHH:MM:SSZ" with a real calendar date and time.
bool IsReleaseDate(std::string_view text);
std::string ReleaseDateNow(); // the system's clock, in UTC

// A file name a manifest may list: not empty, at most 1000 bytes, no control character, no "/", "\"
// or ":", not "." or "..", no blank at either end. Empty when allowed; otherwise why not.
std::string ManifestNameProblem(std::string_view name);

} // namespace vadoveru::signing
