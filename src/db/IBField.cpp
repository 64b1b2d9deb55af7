/*
 * Decodes a column value from the raw buffer the engine writes into, using the column's SQL type,
 * scale and null indicator. AsString renders each type as displayed text with the regional
 * settings. AsInteger reads the numeric types directly and parses AsString's text for the rest.
 */
#include "db/IBField.h"

#include <ibase.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/RegionalSettings.h"
#include "db/IBError.h"

namespace vadoveru::db {

namespace {

// Engine dates count days from 17 November 1858; TDateTime counts them from 30 December 1899.
constexpr double kDateOffset = 15018.0;
// 86400 seconds a day times 10000 units a second.
constexpr double kTimeUnitsPerDay = 864000000.0; // engine times are in 1/10000 s

// Copies the bytes instead of casting the pointer, so the buffer needs no particular alignment.
template <typename T> T Read(const char* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Exponents of zero or less give 1, so callers pass -scale_ when the scale is negative.
std::int64_t PowerOfTen(int exponent) {
    std::int64_t p = 1;
    while (exponent-- > 0)
        p *= 10;
    return p;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// Clearing the low bit drops the nullable flag, so a nullable VARCHAR is handled as SQL_VARYING.
// Two extra bytes leave room for the length prefix of varying text.
TIBField::TIBField(std::string name, short sqlType, short scale, short length)
    : name_(std::move(name)), sqlType_(static_cast<short>(sqlType & ~1)), scale_(scale),
      data_(static_cast<std::size_t>(length) + 2) {}

std::int64_t TIBField::IntegerValue() const {
    switch (sqlType_) {
    case SQL_SHORT:
        return Read<std::int16_t>(data_.data());
    case SQL_LONG:
        return Read<std::int32_t>(data_.data());
    default:
        // SQL_INT64 and every other type reaching here are read as eight bytes.
        return Read<std::int64_t>(data_.data());
    }
}

double TIBField::FloatValue() const {
    if (sqlType_ == SQL_FLOAT)
        return Read<float>(data_.data());
    return Read<double>(data_.data());
}

std::string TIBField::AsString() const {
    if (IsNull())
        return {};
    const RegionalSettings& rs = Regional();
    switch (sqlType_) {
    case SQL_TEXT:
        // Fixed-length text is returned at its full declared length, padding included.
        return std::string(data_.data(), data_.size() - 2);
    case SQL_VARYING:
        // Varying text starts with a two-byte length, and the characters follow it.
        return std::string(data_.data() + 2, static_cast<std::size_t>(Read<std::uint16_t>(data_.data())));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const std::int64_t value = IntegerValue();
        // Example: value 12 with scale 2 gives "1200".
        if (scale_ >= 0)
            return std::to_string(value * PowerOfTen(scale_));
        const std::int64_t unit = PowerOfTen(-scale_);
        // The magnitude is formed without negating value itself, so the most negative int64 does
        // not overflow.
        const std::uint64_t magnitude =
            value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
        std::string fraction = std::to_string(magnitude % static_cast<std::uint64_t>(unit));
        // Example with a comma separator: -150 at scale -2 gives unit 100, fraction "50" trimmed
        // to "5", and "-1,5". 5 gives "05" and "0,05". 100 gives an empty fraction and "1".
        fraction.insert(0, static_cast<std::size_t>(-scale_) - fraction.size(), '0');
        fraction.erase(fraction.find_last_not_of('0') + 1); // as a number shows: 1,50 is 1,5
        const std::string whole = std::to_string(magnitude / static_cast<std::uint64_t>(unit));
        return (value < 0 ? "-" : "") + whole + (fraction.empty() ? "" : rs.decimalSeparator + fraction);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        char text[40];
        // %.15g keeps up to 15 significant digits and may use exponent form such as 1e+20. Its
        // period is then replaced by the regional separator.
        std::snprintf(text, sizeof text, "%.15g", FloatValue());
        std::string result = text;
        for (char& c : result)
            if (c == '.')
                c = rs.decimalSeparator;
        return result;
    }
    case SQL_TYPE_DATE:
        // Engine days become TDateTime days by subtracting the offset between the two epochs.
        return ShortDateString(Read<ISC_DATE>(data_.data()) - kDateOffset, rs);
    case SQL_TYPE_TIME:
        // Time becomes a fraction of a day: 432000000 units is 0.5, noon.
        return LongTimeString(Read<ISC_TIME>(data_.data()) / kTimeUnitsPerDay, rs);
    case SQL_TIMESTAMP: {
        const auto stamp = Read<ISC_TIMESTAMP>(data_.data());
        const TDateTime date = stamp.timestamp_date - kDateOffset;
        // A timestamp at exactly midnight shows as the date alone.
        if (stamp.timestamp_time == 0)
            return ShortDateString(date, rs);
        return ShortDateString(date, rs) + " " + LongTimeString(stamp.timestamp_time / kTimeUnitsPerDay, rs);
    }
    case SQL_BOOLEAN:
        return data_[0] ? "True" : "False";
    default:
        throw EIBClientError("Field " + name_ + " cannot be read as text");
    }
}

int TIBField::AsInteger() const {
    if (IsNull())
        return 0;
    switch (sqlType_) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Scaled values round to the nearest whole: 150 at scale -2 is 1.5 and gives 2. llround
        // rounds halves away from zero, so -150 gives -2.
        if (scale_ >= 0)
            return static_cast<int>(IntegerValue() * PowerOfTen(scale_));
        return static_cast<int>(
            std::llround(static_cast<double>(IntegerValue()) / static_cast<double>(PowerOfTen(-scale_))));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return static_cast<int>(std::llround(FloatValue()));
    default:
        break;
    }
    // Text, dates and other types are parsed from their displayed text after trimming whitespace.
    // strtol must consume all of it, and the result must fit 32 bits, so "True" and "False" raise.
    const std::string text = Trimmed(AsString());
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        throw EIBClientError("'" + text + "' is not a valid integer value");
    return static_cast<int>(value);
}

} // namespace vadoveru::db
