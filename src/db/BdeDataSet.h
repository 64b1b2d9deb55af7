#pragma once

#include <cstddef>
#include <string_view>

#include "db/BdeField.h"
#include "db/SqlDriver.h"

namespace vadoveru::bde {

// A read-only data set with a forward cursor over rows read whole at open. After the last row,
// Next sets Eof and the cursor stays on the last row.
class TDataSet {
public:
    TDataSet() = default;
    virtual ~TDataSet() = default;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Does nothing when already open. Raises EDatabaseError when the statement fails.
    void Open();
    void Close();
    bool Active() const { return active_; }

    bool Eof();
    void Next();
    // Field of the current row, the name matched without regard to letter case; NULL when there is
    // no row. Raises EDatabaseError for an unknown field or a closed data set.
    TField FieldByName(std::string_view fieldName);

protected:
    // Reads the rows this data set shows.
    virtual SqlResult Fetch() = 0;
    // Called before each read of the cursor, for data sets whose rows depend on another's.
    virtual void Follow() {}
    void Refetch();

private:
    void RequireActive() const;

    bool active_ = false;
    SqlResult result_;
    std::size_t row_ = 0;
    bool eof_ = true;
};

} // namespace vadoveru::bde
