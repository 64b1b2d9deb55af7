#pragma once

// The few POSIX calls that the shared test sources make, for their builds as Windows programs. The
// Windows test build includes this header ahead of every shared source.

#include <cstdlib>
#include <direct.h>
#include <random>
#include <string>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}

// Replaces the template's trailing "XXXXXX" by random letters and creates that folder.
inline char* mkdtemp(char* templ) {
    std::string name(templ);
    if (name.size() < 6 || name.compare(name.size() - 6, 6, "XXXXXX") != 0)
        return nullptr;
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = static_cast<char>('a' + random() % 26);
        if (_mkdir(name.c_str()) == 0) {
            name.copy(templ, name.size());
            return templ;
        }
    }
    return nullptr;
}
