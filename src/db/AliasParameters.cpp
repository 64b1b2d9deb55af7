/*
 * Looks up one alias parameter, either in a given store or in the store loaded from the default
 * path on every call, and turns each missing piece into an empty string.
 */
#include "db/AliasParameters.h"

#include <exception>

#include "db/AliasStore.h"

namespace vadoveru::bde {

namespace {
constexpr std::size_t MaxValueLength = 100;
}

std::string AliasParameter(const AliasStore& store, std::string_view aliasName,
                           std::string_view parameterName) {
    if (aliasName.empty() || parameterName.empty())
        return {};
    const Alias* alias = store.Find(aliasName);
    if (!alias)
        return {};
    // Cut to 100 characters; a shorter value comes back whole.
    return alias->Value(parameterName).substr(0, MaxValueLength);
}

std::string AliasParameter(std::string_view aliasName, std::string_view parameterName) {
    if (aliasName.empty() || parameterName.empty())
        return {};
    // Any std::exception thrown while loading or looking up gives an empty result instead of
    // propagating.
    try {
        return AliasParameter(AliasStore::Load(AliasStore::DefaultPath()), aliasName, parameterName);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace vadoveru::bde
