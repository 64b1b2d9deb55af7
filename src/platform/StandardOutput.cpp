/*
 * Does nothing, since POSIX standard output already passes bytes unchanged.
 */
#include "platform/StandardOutput.h"

namespace vadoveru::platform {

void SetBinaryStandardOutput() {}

} // namespace vadoveru::platform
