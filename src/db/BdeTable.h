#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/BdeDataSet.h"

namespace vadoveru::bde {

class TSession;
struct TDataSource;

// A table of a named database, rows in the order of IndexFieldNames ("programa;versao"). With a
// MasterSource it is a detail: it shows the rows whose index fields equal the MasterFields of the
// master's current row, and follows the master when that moves. With no master row (or a NULL in
// the master's fields) it is empty.
class TTable : public TDataSet {
public:
    explicit TTable(TSession& session) : session_(session) {}

    std::string DatabaseName;
    std::string TableName;
    std::string IndexFieldNames;
    std::string MasterFields;
    TDataSource* MasterSource = nullptr;

protected:
    SqlResult Fetch() override;
    void Follow() override;

private:
    using Key = std::optional<std::vector<std::optional<std::string>>>;
    TDataSet* Master() const;
    Key MasterKey() const;

    TSession& session_;
    Key key_;
};

} // namespace vadoveru::bde
