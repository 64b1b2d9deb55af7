#pragma once

#include <cstdio>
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

// --- Writing files so that they survive, and the reasons of failures -----------------------------------
// On Windows, where other programs hold files for a moment (a virus scanner, the search indexer, another
// terminal over the shared folder) and a read-only file cannot be replaced or deleted: DeleteFile,
// RenameFile and CopyFile clear the read-only attribute of the file they replace or delete (and of the
// copy they make), and try again for about 2 s while the system answers "access denied" (5) or
// "sharing violation" (32). FileExists counts a file as gone only when the system does not find it: a
// deleted file that another program still holds keeps its name and still exists.

// The system's reason for the last failure of DeleteFile, RenameFile, CopyFile, OpenFileForWriting or
// FlushFileToDisk on this thread, for the operator's message ("Access is denied", "The process cannot
// access the file because it is being used by another process"). On Windows each of those records its
// reason when it fails; on POSIX systems it is the text of errno as the failing call left it, so ask
// right after the failure.
std::string LastFileError();

// Opens a file for writing: created empty (append false) or kept and written at its end. nullptr when it
// cannot be opened (the reason in LastFileError()). A name that begins with a dot is hidden on POSIX
// systems by convention; on Windows it is created with the hidden attribute, and RenameFile gives the
// file its visibility back when it takes a name without the dot.
std::FILE* OpenFileForWriting(std::string_view path, bool append);

// Flushes the C library's buffer and then the system's, so that the file's bytes are on the disk
// (fsync / FlushFileBuffers) before the file replaces another. False on failure (reason in
// LastFileError()).
bool FlushFileToDisk(std::FILE* file);

// Empty when a file can be created in the folder; otherwise the system's reason why not (a product
// folder under Program Files without administrator rights, a read-only share). Tries with a small
// temporary file that is removed at once.
std::optional<std::string> FolderWriteProblem(std::string_view folder);

} // namespace vadoveru::platform
