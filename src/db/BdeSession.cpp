/*
 * Keeps non-owning pointers to the registered databases and looks them up by name with SameName.
 * OpenDatabase is the one path by which queries and tables reach a connection.
 */
#include "db/BdeSession.h"

#include <algorithm>
#include <string>

#include "db/BdeDatabase.h"
#include "db/DatabaseError.h"
#include "db/SameName.h"

namespace vadoveru::bde {

void TSession::AddDatabase(TDatabase& database) {
    databases_.push_back(&database);
}

void TSession::RemoveDatabase(TDatabase& database) {
    // Erases every occurrence, so a database added twice is removed entirely.
    std::erase(databases_, &database);
}

TDatabase* TSession::FindDatabase(std::string_view databaseName) const {
    // When two databases share a name, the first one registered is found.
    const auto it = std::ranges::find_if(
        databases_, [databaseName](const TDatabase* d) { return SameName(d->DatabaseName, databaseName); });
    return it == databases_.end() ? nullptr : *it;
}

TDatabase& TSession::OpenDatabase(std::string_view databaseName) {
    TDatabase* database = FindDatabase(databaseName);
    if (!database)
        throw EDatabaseError("Database not found: " + std::string(databaseName));
    database->Open();
    return *database;
}

} // namespace vadoveru::bde
