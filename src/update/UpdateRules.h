#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/DateTime.h"
#include "ftp/IdFTPList.h"

namespace vadoveru::update {

// A file that a listing line describes: its name exactly as the server wrote it, and its time.
struct ListedFile {
    std::string name;
    TDateTime time = 0;
};

// The file of listing line number `line`, or none: a line that is no entry ("total N", a blank line)
// and a folder are never sized or fetched. A symbolic link is a file under its own name: the server
// sends what it points to.
std::optional<ListedFile> ListedFileOf(const ftp::TIdFTPListItems& items, std::size_t line);

// Whether a remote file must be fetched: its time and the local one differ to the minute. A missing
// local file counts as today at 00:00. "Arquivos_dlls" is never fetched.
bool NeedsFetch(const std::string& name, TDateTime remoteStamp);

// The two stamps as "dd/mm/yyyy HH:mm" differ.
bool StampsDiffer(TDateTime local, TDateTime remote);

// The archive that carries the new executable, as the maker publishes it.
inline constexpr const char* kArchiveName = "Lumbrano.rar";

// The listing name is the archive's (names compare without regard to letter case, as on Windows).
bool IsTheArchive(std::string_view name);

// The archiver's command line: its path quoted, so that a folder with blanks ("C:\Program Files (x86)")
// is not split and no "C:\Program.exe" is tried first; then extract with stored paths, overwriting,
// only the executables of the archive, into the working folder (an empty quoted destination).
std::string ArchiverCommandLine(const std::string& archiverPath);

// A listing name that could write outside the working folder: "/" or "\", a drive prefix, "." or "..".
bool IsUnsafeFileName(std::string_view name);

} // namespace vadoveru::update
