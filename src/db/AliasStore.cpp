/*
 * Parses the alias file into Alias records kept in file order. Load reads the whole file as bytes
 * and hands it to Parse, which splits the text into lines, opens a new alias at each bracketed
 * header and appends the lines that follow to it. Find matches alias names through SameName, while
 * Value and NamesOfType compare parameter text exactly.
 */
#include "db/AliasStore.h"

#include <fstream>
#include <sstream>

#include "db/DatabaseError.h"
#include "db/SameName.h"

namespace vadoveru::bde {

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Only spaces and tabs count as blanks.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::string Alias::Value(std::string_view paramName) const {
    std::string value;
    // Each matching line overwrites the previous one, so TYPE=MYSQL followed by TYPE=SQLITE gives
    // SQLITE; the length test keeps the index of '=' inside the line.
    for (const std::string& line : params)
        if (line.size() > paramName.size() && line.compare(0, paramName.size(), paramName) == 0 &&
            line[paramName.size()] == '=')
            value = line.substr(paramName.size() + 1);
    return value;
}

AliasStore AliasStore::Parse(std::string_view text) {
    AliasStore store;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no newline is still read, and the loop then ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Drops the carriage return of CRLF endings, which binary reading keeps, so values carry
        // none.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue;
        // The name between the brackets is trimmed: "[ Main ]" names Main.
        if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() >= 2)
            store.aliases_.push_back({std::string(Trim(trimmed.substr(1, trimmed.size() - 2))), {}});
        else if (!store.aliases_.empty())
            store.aliases_.back().params.emplace_back(line);
    }
    return store;
}

AliasStore AliasStore::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EDatabaseError("Cannot read the alias configuration file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

const Alias* AliasStore::Find(std::string_view aliasName) const {
    for (const Alias& alias : aliases_)
        if (SameName(alias.name, aliasName))
            return &alias;
    return nullptr;
}

const Alias& AliasStore::Get(std::string_view aliasName) const {
    if (const Alias* alias = Find(aliasName))
        return *alias;
    throw EDatabaseError("Unknown database alias: " + std::string(aliasName));
}

std::vector<std::string> AliasStore::NamesOfType(std::string_view type) const {
    std::vector<std::string> names;
    // The TYPE value is compared exactly, so its letter case matters.
    for (const Alias& alias : aliases_)
        if (alias.Value("TYPE") == type)
            names.push_back(alias.name);
    return names;
}

} // namespace vadoveru::bde
