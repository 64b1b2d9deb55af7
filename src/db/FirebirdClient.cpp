/*
 * Loads the client library under one fixed POSIX file name.
 */
#include "db/DynamicLibrary.h"

namespace vadoveru::db {

std::unique_ptr<DynamicLibrary> LoadFirebirdClient() {
    return std::make_unique<DynamicLibrary>("libfbclient.so.2");
}

} // namespace vadoveru::db
