#pragma once

#include <string>
#include <string_view>

namespace vadoveru::platform {

// The entry of folder ("" is the working folder) whose name equals name ignoring letter case; empty
// when there is none or the folder cannot be read. Of several such entries the first the folder
// listed is taken.
//
// Each folder is read once; later changes to it, by this process or any other, come from the
// system's change notifications (inotify), so a lookup costs the same in a folder of 10 files or
// of 10,000. Where notifications cannot be had (the system's limit on them is reached), the folder
// is read on each lookup. (Changes that another machine makes in a network share are not notified;
// the product's folder is a local one.) Safe to call from several threads.
std::string FindNameIgnoringCase(const std::string& folder, std::string_view name);

} // namespace vadoveru::platform
