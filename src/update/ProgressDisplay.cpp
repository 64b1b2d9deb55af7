/*
 * Turns the byte count and elapsed time of a transfer into the counter, status and gauge values
 * the progress display shows.
 */
#include "update/ProgressDisplay.h"

#include <algorithm>
#include <cmath>

#include "core/Format.h"

namespace vadoveru::update {

WorkTexts WorkProgress(std::uint32_t fileSize, TDateTime elapsed, std::int64_t count, double& rate) {
    // Kilobytes are whole 1024-byte units, rounded down: 300000 >> 10 is 292.
    const std::uint32_t sizeKB = fileSize >> 10;
    const CalendarTime t = DecodeDateTime(elapsed - std::floor(elapsed)); // whole days are dropped
    // The elapsed seconds are a 16-bit count: they wrap after 65,535 seconds.
    const auto secs = static_cast<std::uint16_t>(t.hour * 3600 + t.minute * 60 + t.second);
    const double secsF = secs + t.msec / 1000.0;
    const std::int64_t doneKB = count / 1024;

    WorkTexts texts;
    texts.counter = "Transferidos: " + FormatGrouped(doneKB) + " Kb de " + FormatGrouped(sizeKB) + " Kb";

    std::string timeText;
    if (secsF > 0) {
        // For example, 153,600 bytes after 3 seconds give 150 KB/s.
        rate = (static_cast<double>(count) / 1024.0) / secsF;
        timeText = "Tempo de download " + FormatClock(secs / 3600u, (secs / 60u) % 60u, secs % 60u);
    }
    texts.status = "Taxa de Transferencia: " + FormatTwoDecimals(rate) + " KB/s; " + timeText;

    if (fileSize > 0) {
        // With fileSize 300000 and count 150000 this is 50, and the clamp keeps a count beyond the
        // size at 100.
        const double percent = (100.0 / fileSize) * static_cast<double>(count);
        texts.gauge = static_cast<int>(std::clamp(std::trunc(percent), 0.0, 100.0));
    }
    return texts;
}

std::string WorkEndCounter(std::uint32_t fileSize) {
    return "Transferidos: " + FormatGrouped(fileSize >> 10) + " Kb";
}

} // namespace vadoveru::update
