#pragma once

namespace vadoveru::signing {

// Initialises libsodium once (it picks its implementations and opens the random source); every entry
// point of this folder that calls libsodium calls this first. Raises SigningError when it fails.
void InitSodium();

} // namespace vadoveru::signing
