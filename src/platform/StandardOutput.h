#pragma once

namespace vadoveru::platform {

// Makes standard output pass bytes unchanged. Windows' C runtime turns each "\n" written in text mode
// into CR LF (so "\r\n" would become CR CR LF); POSIX systems never change them.
void SetBinaryStandardOutput();

} // namespace vadoveru::platform
