#pragma once

#include <string>

namespace vadoveru {

// The regional settings the product ships with (Brazil). Formatting never reads the process locale.
struct RegionalSettings {
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longTimeFormat = "hh:nn:ss";
    char dateSeparator = '/';
    char timeSeparator = ':';
    char thousandSeparator = '.';
    char decimalSeparator = ',';
};

const RegionalSettings& Regional();

} // namespace vadoveru
