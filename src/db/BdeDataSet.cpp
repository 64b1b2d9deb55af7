/*
 * Keeps a whole fetched result and a row index. Open and Refetch take the rows from the subclass's
 * Fetch, and every cursor read first calls Follow, which may refetch. Close and Refetch reset row_
 * and eof_.
 */
#include "db/BdeDataSet.h"

#include <algorithm>
#include <string>

#include "db/DatabaseError.h"
#include "db/SameName.h"

namespace vadoveru::bde {

void TDataSet::Open() {
    if (active_)
        return;
    // Fetch runs before active_ is set, so a failing statement leaves the data set closed.
    Refetch();
    active_ = true;
}

void TDataSet::Close() {
    active_ = false;
    result_ = {};
    row_ = 0;
    eof_ = true;
}

void TDataSet::Refetch() {
    result_ = Fetch();
    row_ = 0;
    // An empty result is at its end at once.
    eof_ = result_.rows.empty();
}

bool TDataSet::Eof() {
    if (!active_)
        return true;
    Follow();
    return eof_;
}

void TDataSet::Next() {
    RequireActive();
    Follow();
    // Past the last row only eof_ changes, so FieldByName still reads that row.
    if (row_ + 1 < result_.rows.size())
        ++row_;
    else
        eof_ = true;
}

TField TDataSet::FieldByName(std::string_view fieldName) {
    RequireActive();
    Follow();
    const auto it = std::ranges::find_if(
        result_.columns, [fieldName](const std::string& column) { return SameName(column, fieldName); });
    if (it == result_.columns.end())
        throw EDatabaseError("Field '" + std::string(fieldName) + "' not found");
    if (result_.rows.empty())
        return TField(*it, std::nullopt);
    return TField(*it, result_.rows[row_][static_cast<std::size_t>(it - result_.columns.begin())]);
}

void TDataSet::RequireActive() const {
    if (!active_)
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

} // namespace vadoveru::bde
