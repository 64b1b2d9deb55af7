/*
 * Helpers for the kept copy of the executable: putting it back when the executable is gone, and
 * telling whether two files hold the same bytes.
 */
#include "update/ExecutableBackup.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/Files.h"

namespace vadoveru::update {

bool RestoreExecutableFromBackup(const std::string& executable, const std::string& backup) {
    // The backup is copied only into a missing executable, never over an existing one.
    if (platform::FileExists(executable) || !platform::FileExists(backup))
        return false;
    return platform::CopyFile(backup, executable, true);
}

} // namespace vadoveru::update

namespace vadoveru::update {

bool SameFileContent(const std::string& a, const std::string& b) {
    if (!platform::FileExists(a) || !platform::FileExists(b))
        return false;
    std::ifstream first(platform::ResolvePath(a), std::ios::binary);
    std::ifstream second(platform::ResolvePath(b), std::ios::binary);
    if (!first || !second)
        return false;
    // The four-iterator std::equal also returns false when one file is longer than the other.
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

} // namespace vadoveru::update
