// Runs one SQL script file with the program's script executor on a database, as the benchmark
// bench/ibscript compares it with isql-fb. Usage: ibscript_run DATABASE SCRIPT
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "db/IBDatabase.h"
#include "db/IBTransaction.h"
#include "scripts/IBScript.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATABASE SCRIPT\n", argv[0]);
        return 2;
    }
    using namespace vadoveru;
    try {
        db::TIBDatabase database;
        database.DatabaseName = argv[1];
        database.Params = {"user_name=ROOT", "password=418637"};
        db::TIBTransaction transaction(&database);
        database.DefaultTransaction = &transaction;
        scripts::TIBScript script;
        script.Database = &database;
        script.Transaction = &transaction;
        std::ifstream in(argv[2], std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            script.Script.push_back(line);
        }
        database.Open();
        script.ExecuteScript();
        if (transaction.InTransaction())
            transaction.Commit();
        if (script.Paused) {
            std::fprintf(stderr, "the script stopped at a statement it could not parse\n");
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
