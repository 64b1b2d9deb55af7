#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vadoveru::bde {

// One field of a data set's current row: a copy of its value (empty optional = NULL).
class TField {
public:
    TField(std::string fieldName, std::optional<std::string> value)
        : fieldName_(std::move(fieldName)), value_(std::move(value)) {}

    const std::string& FieldName() const { return fieldName_; }
    bool IsNull() const { return !value_; }
    // NULL reads as the empty text.
    std::string AsString() const { return value_.value_or(std::string()); }
    // NULL reads as 0; text that is not a whole 32-bit decimal number raises EDatabaseError.
    int AsInteger() const;
    // The text as a memo shows it: lines broken at CR LF, LF or CR; a final break adds no empty line.
    std::vector<std::string> AsLines() const;

private:
    std::string fieldName_;
    std::optional<std::string> value_;
};

} // namespace vadoveru::bde
