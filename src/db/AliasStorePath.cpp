/*
 * Picks the alias file path from the environment: a non-empty VADOVERU_BDE_CONFIG as is, then
 * XDG_CONFIG_HOME, then HOME, or the current directory when HOME is unset.
 */
#include <cstdlib>

#include "db/AliasStore.h"

namespace vadoveru::bde {

std::string AliasStore::DefaultPath() {
    if (const char* p = std::getenv("VADOVERU_BDE_CONFIG"); p && *p)
        return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/vadoveru/bde.cfg";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/vadoveru/bde.cfg";
}

} // namespace vadoveru::bde
