#pragma once

#include <string_view>
#include <vector>

namespace vadoveru::bde {

class TDatabase;

// The registry of named databases: queries and tables reach their database through it by its
// DatabaseName (letter case ignored). A database registers itself for its lifetime, so the session
// must outlive the databases, queries and tables that use it.
class TSession {
public:
    TSession() = default;
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    void AddDatabase(TDatabase& database);
    void RemoveDatabase(TDatabase& database);

    // The registered database of that name, or nullptr.
    TDatabase* FindDatabase(std::string_view databaseName) const;
    // The database of that name, opened when closed; raises EDatabaseError when there is none.
    TDatabase& OpenDatabase(std::string_view databaseName);

private:
    std::vector<TDatabase*> databases_;
};

} // namespace vadoveru::bde
