#include "update/ExecutableBackup.h"

#include "platform/Files.h"

namespace vadoveru::update {

bool RestoreExecutableFromBackup(const std::string& executable, const std::string& backup) {
    if (platform::FileExists(executable) || !platform::FileExists(backup))
        return false;
    return platform::CopyFile(backup, executable, true);
}

} // namespace vadoveru::update
