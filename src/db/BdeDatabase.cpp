/*
 * Registers each database with its session in the constructor and removes it in the destructor, so
 * the session must outlive it. Open reads the alias store and connects with the login from Params,
 * and Connection hands out that link.
 */
#include "db/BdeDatabase.h"

#include "db/AliasStore.h"
#include "db/BdeSession.h"
#include "db/DatabaseError.h"
#include "db/SqlDriver.h"

namespace vadoveru::bde {

TDatabase::TDatabase(TSession& session) : session_(session) {
    session_.AddDatabase(*this);
}

TDatabase::~TDatabase() {
    session_.RemoveDatabase(*this);
}

void TDatabase::Open() {
    if (connection_)
        return;
    const AliasStore store = AliasStore::Load(AliasStore::DefaultPath());
    // Get raises for an unknown alias before any connection is tried.
    connection_ = ConnectAlias(store.Get(AliasName), ParamValue("USER NAME"), ParamValue("PASSWORD"));
}

void TDatabase::Close() {
    connection_.reset();
}

SqlConnection& TDatabase::Connection() {
    if (!connection_)
        throw EDatabaseError("Database " + DatabaseName + " is not open");
    return *connection_;
}

// The first "NAME=value" line of that name, as a string list's values are read.
std::string TDatabase::ParamValue(std::string_view name) const {
    for (const std::string& line : Params)
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == '=')
            return line.substr(name.size() + 1);
    return {};
}

} // namespace vadoveru::bde
