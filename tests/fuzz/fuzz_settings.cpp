// The two settings files of the working folder, read from a file as the update form reads them:
// vadoveru.cfg (FTP host, port, passive flag, password selector) and conf_my.cfg (scrambled alias,
// user name and password).
#include <cstdint>
#include <string>

#include "ScratchFile.h"
#include "core/Exception.h"
#include "update/UpdateSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vadoveru;
    const fuzz::ScratchFile file(".cfg", data, size);
    const std::string& settingsFile = file.Path();
    try {
        const update::FtpSettings ftp = update::ReadFtpSettings(settingsFile);
        (void)ftp;
    } catch (const Exception&) {
        // A port that is not a number is reported with the file's name.
    }
    const update::DatabaseSettings database = update::ReadDatabaseSettings(settingsFile);
    (void)database;
    return 0;
}
