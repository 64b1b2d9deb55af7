#include "update/UpdateRules.h"

#include <algorithm>

#include "core/Format.h"
#include "platform/Files.h"

namespace vadoveru::update {
namespace {

std::string_view TrimControls(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string ListingLineName(std::string_view line) {
    std::string_view s = TrimControls(line);
    const auto blank = s.rfind(' ');
    if (blank != std::string_view::npos)
        s.remove_prefix(blank + 1);
    return std::string(TrimControls(s.substr(0, 1000)));
}

bool StampsDiffer(TDateTime local, TDateTime remote) {
    return FormatDateTime("dd/mm/yyyy HH:mm", local) != FormatDateTime("dd/mm/yyyy HH:mm", remote);
}

bool NeedsFetch(const std::string& name, TDateTime remoteStamp) {
    if (name == "Arquivos_dlls")
        return false;
    const auto local = platform::GetFileModified(".\\" + name);
    return StampsDiffer(local ? *local : Date(), remoteStamp);
}

bool IsTheArchive(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::ranges::equal(name, std::string_view(kArchiveName),
                              [&](char a, char b) { return lower(a) == lower(b); });
}

std::string ArchiverCommandLine(const std::string& archiverPath) {
    return "\"" + archiverPath + "\" x -o+ " + kArchiveName + " *.exe \"\"";
}

bool IsUnsafeFileName(std::string_view name) {
    return name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
           name.find('\\') != std::string_view::npos || (name.size() >= 2 && name[1] == ':');
}

} // namespace vadoveru::update
