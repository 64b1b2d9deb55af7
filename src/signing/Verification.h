#pragma once

// What the updater and vadoveru-sign check of a signed release: whose signature the manifest carries,
// and whether a file is the one it lists.

#include <string>
#include <string_view>
#include <vector>

#include "signing/FileDigest.h"
#include "signing/Manifest.h"

namespace vadoveru::signing {

// Raises SigningError unless the manifest names one of the trusted keys as its signer and carries
// that key's valid signature. The message says which of the two failed.
void CheckSignature(const Manifest& manifest, const std::vector<PublicKey>& trusted);

// Why the file `name` with this size and digest is not the one the manifest lists (not listed, other
// size, other content), or empty when it is.
std::string FileProblem(const Manifest& manifest, std::string_view name, const FileDigest& digest);

} // namespace vadoveru::signing
