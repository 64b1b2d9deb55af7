// A LIST reply as the update run reads it: the received text split into lines, the format chosen from
// the first line, every line parsed, then per line its own item (or none), the file it names, the
// safety test of that name and the time comparison with a local stamp.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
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
    int previous = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int index = items.ItemOfLine(i);
        if (index < 0)
            continue;
        // Items follow their lines in order, each line's item holds that line, and its name is the
        // line's own text.
        if (index <= previous || index >= items.Count())
            __builtin_trap();
        previous = index;
        const ftp::TIdFTPListItem& item = items[index];
        if (item.RawLine != lines[i] || lines[i].find(item.EntryName) == std::string::npos)
            __builtin_trap();
        const std::optional<update::ListedFile> file = update::ListedFileOf(items, i);
        if (file) {
            (void)update::IsUnsafeFileName(file->name);
            (void)update::StampsDiffer(now, file->time);
        }
    }
    return 0;
}
