/*
 * Small rules for the update run. They decide which listing line names a file and whether that
 * file must be fetched, by comparing time stamps to the minute. They also tell whether a name is
 * the archive or could leave the working folder, and build the archiver's command line. Only
 * NeedsFetch touches the disk, to read the local file's time.
 */
#include "update/UpdateRules.h"

#include <algorithm>

#include "core/Format.h"
#include "platform/Files.h"

namespace vadoveru::update {

std::optional<ListedFile> ListedFileOf(const ftp::TIdFTPListItems& items, std::size_t line) {
    // A negative index means the line has no parsed entry, so it is checked before items is
    // indexed.
    const int index = items.ItemOfLine(line);
    if (index < 0 || items[index].EntryKind == ftp::ekDirectory)
        return std::nullopt;
    return ListedFile{items[index].EntryName, items[index].EntryTime};
}

bool StampsDiffer(TDateTime local, TDateTime remote) {
    // Comparing the formatted text drops the seconds: 10:15:59 and 10:15:02 both give "10:15" and
    // count as equal.
    return FormatDateTime("dd/mm/yyyy HH:mm", local) != FormatDateTime("dd/mm/yyyy HH:mm", remote);
}

bool NeedsFetch(const std::string& name, TDateTime remoteStamp) {
    if (name == "Arquivos_dlls")
        return false;
    // With no local file, Date() is compared instead.
    const auto local = platform::GetFileModified(".\\" + name);
    return StampsDiffer(local ? *local : Date(), remoteStamp);
}

bool IsTheArchive(std::string_view name) {
    // Only ASCII letters are lowered ('R', 82, becomes 'r', 114); every other byte must match
    // exactly.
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
