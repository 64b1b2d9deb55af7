#pragma once

#include <cstdint>
#include <string>

#include "core/DateTime.h"

namespace vadoveru::update {

// What the progress display shows for one chunk of a transfer.
struct WorkTexts {
    std::string counter; // lblcontador
    std::string status;  // lblstatus
    int gauge = 0;       // Gauge1's progress
};

// count bytes of a file of fileSize bytes have arrived, `elapsed` after the transfer began. rate is
// the transfer rate in KB/s kept between chunks: updated here, left as it was when no time has passed.
// The gauge shows 0 while the size is 0 (a listing, an empty file) and never leaves 0..100.
WorkTexts WorkProgress(std::uint32_t fileSize, TDateTime elapsed, std::int64_t count, double& rate);

// The counter line at the end of a transfer: "Transferidos: <size> Kb".
std::string WorkEndCounter(std::uint32_t fileSize);

} // namespace vadoveru::update
