#pragma once

#include <string>
#include <string_view>

#include "core/DateTime.h"

namespace vadoveru::update {

// The file name of a raw listing line: the text after its last blank, trimmed of blanks and control
// characters, at most 1000 characters.
std::string ListingLineName(std::string_view line);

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
