#pragma once

#include <string>
#include <string_view>

namespace vadoveru::bde {

class AliasStore;

// The value of one parameter of an alias (e.g. "SERVER NAME"): the text after "=" of the last line
// that starts with the parameter name and "=" (exact letter case), at most 100 characters. Empty when
// either name is empty, the alias or the parameter is missing, or the store cannot be read.
std::string AliasParameter(std::string_view aliasName, std::string_view parameterName);
std::string AliasParameter(const AliasStore& store, std::string_view aliasName,
                           std::string_view parameterName);

} // namespace vadoveru::bde
