/*
 * Runs the query's SQL on the connection of the session database named DatabaseName, which
 * OpenDatabase opens on each call if it is closed.
 */
#include "db/BdeQuery.h"

#include "db/BdeDatabase.h"
#include "db/BdeSession.h"
#include "db/DatabaseError.h"

namespace vadoveru::bde {

std::string TQuery::QuoteLiteral(std::string_view value) {
    return session_.OpenDatabase(DatabaseName).Connection().QuoteLiteral(value);
}

SqlResult TQuery::Fetch() {
    std::string text;
    // Lines are joined with LF. While text is still empty, a line gets no separator, so leading
    // empty lines vanish.
    for (const std::string& line : SQL)
        text += (text.empty() ? "" : "\n") + line;
    SqlResult result = session_.OpenDatabase(DatabaseName).Connection().Execute(text);
    // No columns means the statement produced no row set, as with an update, and a data set needs
    // one.
    if (result.columns.empty())
        throw EDatabaseError("The query returns no rows: " + text);
    return result;
}

} // namespace vadoveru::bde
