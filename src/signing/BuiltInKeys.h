#pragma once

#include <vector>

#include "signing/KeyText.h"

namespace vadoveru::signing {

// The maker's public keys built into this program (the CMake setting VADOVERU_SIGNING_KEYS); empty
// when none was given.
std::vector<PublicKey> BuiltInKeys();

} // namespace vadoveru::signing
