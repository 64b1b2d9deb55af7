/*
 * Builds the select statement for a table data set from the table name, an equality filter on the
 * master's current key when there is a master source, and an order by on the index fields. Fetch
 * stores the key it filtered on in key_. Follow compares key_ with the master's key now and
 * fetches again only when they differ.
 */
#include "db/BdeTable.h"

#include <algorithm>

#include "db/BdeDataSource.h"
#include "db/BdeDatabase.h"
#include "db/BdeSession.h"

namespace vadoveru::bde {

namespace {

// "programa;versao" -> {"programa", "versao"}
std::vector<std::string> FieldList(const std::string& names) {
    // Splits at each ';' and trims spaces, dropping empty names, so "a;;b " and ";a;b" both give
    // {"a", "b"}. Using start <= size reads the text after the last ';'. An empty string gives an
    // empty list.
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= names.size()) {
        const std::size_t end = std::min(names.find(';', start), names.size());
        std::string name = names.substr(start, end - start);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty())
            fields.push_back(name);
        start = end + 1;
    }
    return fields;
}

} // namespace

TDataSet* TTable::Master() const {
    return MasterSource ? MasterSource->DataSet : nullptr;
}

TTable::Key TTable::MasterKey() const {
    TDataSet* master = Master();
    // No master, or a closed master, gives no key at all; a NULL master field gives an empty
    // entry.
    if (!master || !master->Active())
        return std::nullopt;
    std::vector<std::optional<std::string>> key;
    for (const std::string& field : FieldList(MasterFields)) {
        const TField value = master->FieldByName(field);
        key.push_back(value.IsNull() ? std::nullopt : std::optional(value.AsString()));
    }
    return key;
}

SqlResult TTable::Fetch() {
    SqlConnection& connection = session_.OpenDatabase(DatabaseName).Connection();
    const std::vector<std::string> indexFields = FieldList(IndexFieldNames);
    const std::vector<std::string> masterFields = FieldList(MasterFields);
    std::string sql = "select * from " + TableName;
    if (Master()) {
        key_ = MasterKey();
        // Example: MasterFields "a;b", IndexFieldNames "x;y" and a master row with a=1, b=2 give
        // "where x = '1' and y = '2'", each value quoted by the connection. With fewer index
        // fields than master fields, the master field's own name is used.
        const bool noMasterRow = !key_ || std::ranges::any_of(*key_, [](const auto& v) { return !v; });
        for (std::size_t i = 0; !noMasterRow && i < key_->size(); ++i) {
            // Master field i is matched by index field i (or the field of the same name).
            const std::string& field = i < indexFields.size() ? indexFields[i] : masterFields[i];
            sql += (i == 0 ? " where " : " and ") + field + " = " + connection.QuoteLiteral(*(*key_)[i]);
        }
        if (noMasterRow) // a NULL key equals no row
            sql += " where 0=1";
    }
    // The ordering is added in every case, with or without a master.
    for (std::size_t i = 0; i < indexFields.size(); ++i)
        sql += (i == 0 ? " order by " : ", ") + indexFields[i];
    return connection.Execute(sql);
}

void TTable::Follow() {
    // A change between no key and a key counts as well, so the detail refetches when the master
    // opens or closes.
    if (Master() && MasterKey() != key_)
        Refetch();
}

} // namespace vadoveru::bde
