/*
 * TempDir creates a unique folder with mkdtemp and removes the whole tree on destruction.
 * ScopedCwd saves the working folder, switches to another, and switches back on destruction.
 * ReadFile returns a file's bytes unchanged.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace vadoveru::test {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vadoveru-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place with a unique suffix and creates the
    // folder. That is why templ.data() must be writable, and why templ afterwards holds the real
    // path.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form is used so the destructor never throws, even if removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    const std::string p = File(name);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

ScopedCwd::ScopedCwd(const std::string& dir) : previous_(std::filesystem::current_path().string()) {
    // Throws if dir cannot be entered; previous_ is already saved, but the destructor does not run
    // in that case.
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields an empty string rather than an error; the MariaDB port
    // check relies on this.
    s << in.rdbuf();
    return s.str();
}

} // namespace vadoveru::test
