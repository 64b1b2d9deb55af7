#pragma once

#include <memory>
#include <string>

#include "db/SqlDriver.h"

namespace vadoveru::bde {

struct MysqlLogin {
    std::string host;  // always reached over TCP, "localhost" included
    unsigned port = 0; // 0: the server's default port
    std::string database;
    std::string userName;
    std::string password;
};

// A MySQL / MariaDB connection whose text is Windows-1252 (the server's latin1).
std::unique_ptr<SqlConnection> ConnectMysql(const MysqlLogin& login);

} // namespace vadoveru::bde
