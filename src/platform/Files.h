#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"

namespace vadoveru::platform {

// Paths keep their Windows form in program code (".\Lumbrano.exe"). Here "\" becomes "/", and when a
// path does not exist as written each component is looked up without regard to letter case, as
// Windows file names are case-insensitive. A component no entry matches (a name still to be created)
// and the rest after it stay as written, behind the folders found before it.
std::string ResolvePath(std::string_view windowsPath);

bool FileExists(std::string_view path); // a file (not a folder) of that name exists
bool DirectoryExists(std::string_view path);
bool DeleteFile(std::string_view path);                      // false when it could not be deleted
bool RenameFile(std::string_view from, std::string_view to); // replaces an existing target
// Copies a file. With failIfExists an existing target makes it fail instead of being overwritten.
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);

// Windows wildcard match ("*", "?"; a trailing ".*" also matches names without a dot), ignoring case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Names of every entry of any kind (files, folders, links) in the pattern's folder that match the
// pattern's last component. "." and ".." are never returned.
std::vector<std::string> FindFiles(std::string_view pattern);

// Last modification time as local date-time, 2-second resolution; empty when the file is missing.
std::optional<TDateTime> GetFileModified(std::string_view path);
// Sets the last modification time (local date-time, 2-second resolution). Raises Exception on failure.
void SetFileModified(std::string_view path, TDateTime when);

std::string CurrentDirectory();

} // namespace vadoveru::platform
