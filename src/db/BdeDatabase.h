#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vadoveru::bde {

class SqlConnection;
class TSession;

// A named database on an alias of the store. Params holds the login as "USER NAME=..." and
// "PASSWORD=..." lines. There is no login dialog: with LoginPrompt on or off, Params are used.
class TDatabase {
public:
    explicit TDatabase(TSession& session);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    std::string DatabaseName;
    std::string AliasName;
    std::vector<std::string> Params;
    bool LoginPrompt = true;

    // Connects through the alias (read from the alias store at each open). Does nothing when
    // connected. Raises EDatabaseError with the driver's message on failure.
    void Open();
    void Close();
    bool Connected() const { return connection_ != nullptr; }

    // The open connection; raises EDatabaseError when closed.
    SqlConnection& Connection();

private:
    std::string ParamValue(std::string_view name) const;

    TSession& session_;
    std::unique_ptr<SqlConnection> connection_;
};

} // namespace vadoveru::bde
