#pragma once

#include <string>

namespace vadoveru::update {

// The maker's FTP server and the fixed account of the update run.
inline constexpr const char* kMakerFtpHost = "ftp.ordanix.com.br";
inline constexpr const char* kFtpUserName = "lumbrano";
inline constexpr const char* kWinrarDownloadAddress = "http://www.ordanix.com.br/winrar.exe";

// The update run's limits on the network, in milliseconds (the FTP client's own defaults wait without
// limit). A reply, and a data connection that brings no byte, may keep it waiting readMs; the server
// must open an active-mode data connection within acceptMs; a connection (control, or passive data)
// must be made within connectMs. Each expiry takes the error path of its step.
struct NetworkLimits {
    int connectMs = 30000;
    int readMs = 60000;
    int acceptMs = 60000;
};

// vadoveru.cfg: FTP host, port, passive flag ("FALSE" in any letter case = active) and password
// selector (not empty = column senha_ftp2). Without the file: the maker's host, port 21, passive,
// column senha_ftp.
struct FtpSettings {
    std::string host = kMakerFtpHost;
    int port = 21;
    bool passive = true;
    bool secondPassword = false;
};

// Reads the settings file when it exists (lines beyond the fourth are ignored, a missing line reads
// as empty). A port line that is not a decimal number raises an error naming the file.
FtpSettings ReadFtpSettings(const std::string& path = "vadoveru.cfg");

// conf_my.cfg: scrambled alias name, an unused line, scrambled user name and password. Values come
// back unscrambled. Raises an error when the file cannot be read.
struct DatabaseSettings {
    std::string aliasName;
    std::string userName;
    std::string password;
};
DatabaseSettings ReadDatabaseSettings(const std::string& path = "conf_my.cfg");

} // namespace vadoveru::update
