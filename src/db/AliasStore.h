#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vadoveru::bde {

// One alias: its name and its "NAME=value" lines exactly as written, in file order (duplicates kept).
struct Alias {
    std::string name;
    std::vector<std::string> params;

    // The value of the last line that starts with name + "=" (exact letter case); empty when none.
    std::string Value(std::string_view paramName) const;
};

// The store of aliases: a text file with a "[name]" line per alias followed by its "NAME=value"
// lines. Blank lines and lines starting with ";" or "#" are skipped; lines before the first alias
// are ignored. Every alias names its driver with TYPE=MYSQL, SQLITE or INTRBASE.
class AliasStore {
public:
    static AliasStore Parse(std::string_view text);
    // Reads the file; raises EDatabaseError when it cannot be read.
    static AliasStore Load(const std::string& path);
    // VADOVERU_BDE_CONFIG; else $XDG_CONFIG_HOME/vadoveru/bde.cfg, or ~/.config/vadoveru/bde.cfg, on
    // POSIX systems; %ProgramData%\vadoveru\bde.cfg on Windows (AliasStorePath.cpp, win32/).
    static std::string DefaultPath();

    // Alias names match without regard to letter case; the first alias of a name wins.
    const Alias* Find(std::string_view aliasName) const;
    // Raises EDatabaseError naming the alias when it is not in the store.
    const Alias& Get(std::string_view aliasName) const;
    // Names of the aliases whose TYPE is the given one, in file order.
    std::vector<std::string> NamesOfType(std::string_view type) const;

private:
    std::vector<Alias> aliases_;
};

} // namespace vadoveru::bde
