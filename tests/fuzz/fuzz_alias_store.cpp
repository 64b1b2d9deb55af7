// The alias store as the program reads it: parsed from its text, the maker's alias "Check" looked up,
// the local database list (every INTRBASE alias) and the parameters the program asks of each alias.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Exception.h"
#include "db/AliasParameters.h"
#include "db/AliasStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vadoveru::bde;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const AliasStore store = AliasStore::Parse(text);
    std::vector<std::string> names = {"Check", "check", ""};
    for (const char* type : {"INTRBASE", "MYSQL", "SQLITE"})
        for (const std::string& name : store.NamesOfType(type))
            names.push_back(name);
    for (const std::string& name : names) {
        for (const char* parameter : {"TYPE", "SERVER NAME", "DATABASE NAME", "PORT", "USER NAME", ""})
            (void)AliasParameter(store, name, parameter);
        try {
            (void)store.Get(name).Value("SERVER NAME");
        } catch (const vadoveru::Exception&) {
            // An alias that is not in the store is the database layer's error.
        }
    }
    return 0;
}
