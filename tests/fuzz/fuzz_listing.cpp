// A LIST reply as the update run reads it: the received text split into lines, the format chosen from
// the first line, every line parsed, then per line its item, the file name taken from the raw line,
// the safety test of that name and the time comparison with a local stamp.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ftp/IdFTPList.h"
#include "ftp/Strings.h"
#include "update/UpdateRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vadoveru;
    FuzzedDataProvider input(data, size);
    // "Now" anywhere from 1980 to 2100, as the parser's clock and as the local file's stamp.
    const TDateTime now = input.ConsumeFloatingPointInRange<double>(29221.0, 73051.0);
    const std::vector<std::string> lines = ftp::SplitLines(input.ConsumeRemainingBytesAsString());

    ftp::TIdFTPListItems items([now] { return now; });
    if (!lines.empty()) {
        items.ListFormat = ftp::TIdFTPListItems::DetectFormat(lines.front(), true);
        items.LoadListing(lines);
    }
    if (items.Count() > static_cast<int>(lines.size()))
        __builtin_trap(); // every item comes from a line of its own
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string name = update::ListingLineName(lines[i]);
        (void)update::IsUnsafeFileName(name);
        if (i < static_cast<std::size_t>(items.Count())) {
            const ftp::TIdFTPListItem& item = items[static_cast<int>(i)];
            (void)update::IsUnsafeFileName(item.EntryName);
            (void)update::StampsDiffer(now, item.EntryTime);
        }
    }
    return 0;
}
