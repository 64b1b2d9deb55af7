/*
 * Puts standard output in binary mode, flushing what is buffered first so it is written before the
 * mode changes.
 */
#include "platform/StandardOutput.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace vadoveru::platform {

void SetBinaryStandardOutput() {
    std::fflush(stdout);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

} // namespace vadoveru::platform
