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

// A listing name that could write outside the working folder: "/" or "\", a drive prefix, "." or "..".
bool IsUnsafeFileName(std::string_view name);

} // namespace vadoveru::update
