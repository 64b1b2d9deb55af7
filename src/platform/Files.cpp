/*
 * Maps the program's Windows-style paths onto a POSIX file system and provides file operations
 * built on that mapping. Each public function passes its path through ResolvePath, which turns
 * backslashes into slashes and repairs letter case one component at a time. FindFiles resolves
 * only the folder part and matches names with the case-insensitive wildcard rules of
 * MatchesPattern.
 */
#include "platform/Files.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "core/Exception.h"
#include "core/Text1252.h"
#include "platform/FolderNames.h"

namespace vadoveru::platform {
namespace {

// lstat is used, so a symbolic link counts as existing even when its target is missing.
bool Exists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, std::string_view name) {
    if (dir.empty())
        return std::string(name);
    if (dir.back() == '/')
        return dir + std::string(name);
    return dir + "/" + std::string(name);
}

struct SplitPattern {
    std::string dir;
    std::string mask;
};

SplitPattern SplitLast(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Greedy matching that backtracks to the last star: on a mismatch the star takes one more
// character. Example: "abXc" against "a*c" first tries the star as empty, fails at "b", then grows
// the star until "c" meets "c".
bool WildMatch(std::string_view s, std::string_view p) {
    std::size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || std::tolower(static_cast<unsigned char>(p[pi])) ==
                                                  std::tolower(static_cast<unsigned char>(s[si])))) {
            ++si, ++pi;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

std::string ResolvePath(std::string_view windowsPath) {
    std::string path(windowsPath);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || Exists(path))
        return path;
    // Walk the components, replacing each missing one by an entry that differs only in letter case.
    std::string resolved = path[0] == '/' ? "/" : "";
    std::size_t pos = path[0] == '/' ? 1 : 0;
    // The loop runs up to pos == size so the last component, which has no slash after it, is
    // handled. Empty parts from doubled or trailing slashes are skipped.
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        const std::string_view part(path.data() + pos, next - pos);
        if (!part.empty()) {
            std::string candidate = Join(resolved, part);
            // Example: for "Data\Config.ini" with "data/config.ini" on disk, "Data" is missing;
            // when the case-insensitive lookup finds "data", "Config.ini" is then looked up inside
            // it. "." and ".." are kept as written.
            if (!Exists(candidate) && part != "." && part != "..") {
                const std::string match = FindNameIgnoringCase(resolved, part);
                if (match.empty()) // a new name: the folders found, then the rest as written
                    return Join(resolved, std::string_view(path).substr(pos));
                candidate = Join(resolved, match);
            }
            resolved = candidate;
        }
        pos = next + 1;
    }
    return resolved;
}

bool FileExists(std::string_view path) {
    struct stat st {};
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
    struct stat st {};
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view path) {
    if (DirectoryExists(path))
        return false;
    return ::unlink(ResolvePath(path).c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
    return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    const std::string source = ResolvePath(from);
    std::string target = ResolvePath(to);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    ::fstat(in, &st);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    // The copy gets the source's permission bits. With O_EXCL, an existing target makes open fail,
    // and the function returns before anything could remove that target.
    const int out = ::open(target.c_str(), flags, st.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // write may store fewer bytes than asked, so the rest of each block is written until it is
        // done; EINTR retries the same call.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // A copy keeps the source's modification time, as on Windows.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    ok = (::close(out) == 0) && ok;
    // A failed read, write or close removes the partial copy.
    if (!ok)
        ::unlink(target.c_str());
    return ok;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Example: "README" against "*.*" fails the plain match, has no dot, and is then tried against
    // "*".
    if (WildMatch(name, pattern))
        return true;
    // "*.*" and "name.*" also match names without an extension, as on Windows.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return WildMatch(name, pattern.substr(0, pattern.size() - 2));
    return false;
}

std::vector<std::string> FindFiles(std::string_view pattern) {
    std::string path(pattern);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    SplitPattern sp = SplitLast(path);
    // Only the folder part goes through ResolvePath. Names come back bare, without the folder, in
    // the order readdir gives them.
    const std::string dir = sp.dir.empty() ? "." : ResolvePath(sp.dir);
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..")
            continue;
        if (MatchesPattern(n, sp.mask))
            names.emplace_back(n);
    }
    ::closedir(d);
    return names;
}

std::optional<TDateTime> GetFileModified(std::string_view path) {
    struct stat st {};
    if (::stat(ResolvePath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return RoundToFileTime(FromUnixTime(st.st_mtim.tv_sec));
}

void SetFileModified(std::string_view path, TDateTime when) {
    const std::string p = ResolvePath(path);
    const std::time_t t = ToUnixTime(RoundToFileTime(when));
    // UTIME_OMIT leaves the access time unchanged; only the modification time is set, in whole
    // seconds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
    // A result of minus one from ToUnixTime counts as a failed conversion and raises just as a
    // failed utimensat does.
    if (t == static_cast<std::time_t>(-1) || ::utimensat(AT_FDCWD, p.c_str(), times, 0) != 0)
        throw Exception(W("Não foi possível alterar a data do arquivo ") + std::string(path) + ": " +
                        std::strerror(errno));
}

std::string CurrentDirectory() {
    char buf[4096];
    // When getcwd fails, for example for a path longer than the 4096-byte buffer, "." is returned.
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

} // namespace vadoveru::platform
