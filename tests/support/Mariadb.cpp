/*
 * Runs SQL as root through the mariadb command-line client by a shell command, using the endpoint
 * that Mariadb() reads. A scratch folder holds the input, output and error files and is removed on
 * return. CreateMariadbDatabase builds a per-process database with it.
 */
#include "support/Mariadb.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "support/TempDir.h"

namespace vadoveru::test {

std::string RunMariadbSql(std::string_view sql, const std::string& database) {
    const MariadbServer server = Mariadb();
    TempDir temp;
    const std::string input = temp.Write("input.sql", sql);
    // The SQL, output and errors all pass through files in temp, so nothing is read from pipes.
    // Output is read before temp is destroyed.
    const std::string command = "mariadb --no-defaults --protocol=tcp --default-character-set=latin1 --batch "
                                "--skip-column-names -h " +
                                server.host + " -P " + std::to_string(server.port) + " -u " +
                                server.rootUser + " '-p" + server.rootPassword + "' " +
                                (database.empty() ? "" : "'" + database + "'") + " <'" + input + "' >'" +
                                temp.File("out") + "' 2>'" + temp.File("err") + "'";
    // Any nonzero status from the shell or the client is a failure, reported with whatever the
    // client wrote to stderr.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("mariadb client failed: " + ReadFile(temp.File("err")));
    return ReadFile(temp.File("out"));
}

std::string CreateMariadbDatabase(std::string_view prefix) {
    // With prefix "shop" in process 4242 the name is "shop_4242". Dropping it first makes a rerun
    // that reuses the pid start empty.
    const std::string name = std::string(prefix) + "_" + std::to_string(::getpid());
    RunMariadbSql("DROP DATABASE IF EXISTS " + name + "; CREATE DATABASE " + name + ";");
    return name;
}

} // namespace vadoveru::test
