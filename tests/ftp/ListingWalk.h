#pragma once

// Walks listed names the way the update run walks its listing: for each line its size, then the
// download of the files to fetch, each stretch up to the next file to fetch planned first so the
// client can send it without waiting on each reply. What happened is kept line by line as text, so
// that walks with and without pipelining can be compared.

#include <set>
#include <string>
#include <vector>

#include "ftp/IdFTP.h"

namespace vadoveru::test {

// One entry per line: "name size", "name size fetched bytes", "name error: message",
// "name size error: message" (the download failed), "name refused" (a name with "/" is never asked
// about); "lost" once the session is gone and nothing for the line is in hand, which ends the walk.
std::vector<std::string> WalkListing(ftp::TIdFTP& ftp, const std::vector<std::string>& names,
                                     const std::set<std::string>& toFetch, const std::string& folder);

} // namespace vadoveru::test
