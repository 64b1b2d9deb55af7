#pragma once

#include <string>

namespace vadoveru::update {

// The copy the update run keeps of the executable before the archiver replaces it.
inline constexpr const char* kExecutableBackup = "Lumbrano.old";

// Copies the backup back to the executable when the executable is missing and the backup is there.
// True when the executable was restored.
bool RestoreExecutableFromBackup(const std::string& executable,
                                 const std::string& backup = kExecutableBackup);

// True when both files exist and hold the same bytes: the executable is still the kept copy.
bool SameFileContent(const std::string& a, const std::string& b);

} // namespace vadoveru::update
