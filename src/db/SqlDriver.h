#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vadoveru::bde {

struct Alias;

// A whole result set, read at once: column names and rows of values (empty optional = NULL).
// Values are the bytes the engine holds, Windows-1252 for text.
struct SqlResult {
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

// An open connection of one driver. Every failure raises EDatabaseError with the driver's message.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // Runs one statement; a statement without rows gives an empty result without columns.
    virtual SqlResult Execute(const std::string& sql) = 0;
    // The value as a string literal of this engine, quotes included, safe to place into a statement.
    virtual std::string QuoteLiteral(std::string_view value) = 0;
};

// Connects through the alias's driver (TYPE=MYSQL or SQLITE) with the given login.
std::unique_ptr<SqlConnection> ConnectAlias(const Alias& alias, const std::string& userName,
                                            const std::string& password);

} // namespace vadoveru::bde
