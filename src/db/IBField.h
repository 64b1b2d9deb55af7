#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vadoveru::db {

// One output column of a statement, holding the value of the current row.
class TIBField {
public:
    TIBField(std::string name, short sqlType, short scale, short length);

    const std::string& FieldName() const { return name_; }
    bool IsNull() const { return indicator_ < 0; }
    // Text as the program shows it: numbers with the regional decimal separator, dates and times in
    // the regional short date and long time formats; NULL gives "".
    std::string AsString() const;
    // NULL gives 0; text must hold a whole number.
    int AsInteger() const;

    // The buffers the engine writes the column into; stable for the field's lifetime.
    char* Data() { return data_.data(); }
    short* Indicator() { return &indicator_; }
    void SetNull(bool null) { indicator_ = null ? -1 : 0; }

private:
    std::int64_t IntegerValue() const;
    double FloatValue() const;

    std::string name_;
    short sqlType_; // without the nullable bit
    short scale_;
    std::vector<char> data_;
    short indicator_ = -1; // the engine writes it only for columns that allow NULL
};

} // namespace vadoveru::db
