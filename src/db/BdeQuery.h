#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/BdeDataSet.h"
#include "db/QueryText.h"

namespace vadoveru::bde {

class TSession;

// An SQL query on a named database of the session, which it opens when closed. SQL holds the
// statement's lines, in the server's own syntax; changing them closes the query.
class TQuery : public TDataSet {
public:
    explicit TQuery(TSession& session) : session_(session) {}

    std::string DatabaseName;
    QueryText SQL{[this] { Close(); }};

    // The value as a string literal of this query's engine, for values placed into SQL (opens the
    // database when closed).
    std::string QuoteLiteral(std::string_view value);

protected:
    SqlResult Fetch() override;

private:
    TSession& session_;
};

} // namespace vadoveru::bde
