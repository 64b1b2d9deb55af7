#pragma once

// Signed releases, opt-in per shop. When the shop holds the maker's public key (built into the
// program, or one per line in update-keys.txt in the alias store's folder, never the product's), the
// update run fetches the maker's signed manifest (vadoveru-manifesto.txt) before anything is put in
// place, and a downloaded file replaces the shop's copy only when its size and SHA-256 are those the
// manifest lists. The date of the last accepted manifest is remembered in update-accepted.txt beside
// the keys: an older signed release served again is refused. Without a key nothing changes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ftp/IdFTP.h"
#include "signing/Manifest.h"

namespace vadoveru::update {

inline constexpr const char* kShopKeysFile = "update-keys.txt";
inline constexpr const char* kAcceptedReleaseFile = "update-accepted.txt";

class SignedRelease {
public:
    // Keys and state in the alias store's folder (read at each run) or in the given one.
    SignedRelease() = default;
    explicit SignedRelease(std::string configFolder) : configFolder_(std::move(configFolder)) {}

    // The alias store's folder: $VADOVERU_BDE_CONFIG's, ~/.config/vadoveru, %ProgramData%\vadoveru.
    static std::string DefaultConfigFolder();

    // At the start of a run, with the session in the maker's folder: reads the shop's keys and, when
    // there is one, fetches the manifest and checks its signature and date. Returns why the run must
    // stop before any file is put in place (program text for the operator), or an empty text.
    std::string Begin(ftp::TIdFTP& session);
    // Whether this run checks files (a key is held and the manifest was accepted).
    bool Active() const { return manifest_.has_value(); }
    // The manifest's own line of the listing: while active it is never put in place.
    bool IsManifest(std::string_view name) const;
    // While active: raises Exception naming the file and the reason unless the downloaded file at path
    // (Windows form) is the one the manifest lists under name. Otherwise does nothing.
    void CheckFile(const std::string& name, const std::string& path) const;

private:
    std::string Folder() const;
    std::vector<signing::PublicKey> ShopKeys(const std::string& folder) const;
    std::string FetchManifest(ftp::TIdFTP& session) const;
    std::string Remember(const std::string& folder, const std::string& date) const;

    std::string configFolder_;
    std::optional<signing::Manifest> manifest_;
};

} // namespace vadoveru::update
