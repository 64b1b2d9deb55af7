#pragma once

#include <optional>
#include <string>

namespace vadoveru::update {

// The small file in the product's folder that says a replacement of the executable is due or under way.
// It outlives a failed run, a closed updater and a crash: the next start or run carries the replacement
// through, or puts the previous executable back, from what it says.
inline constexpr const char* kPendingReplacementFile = "vadoveru_substituicao.pendente";

enum class ReplacementStage {
    Due,               // a new archive is here; the executable has not been touched yet
    ExecutableRemoved, // the executable was kept as the backup and removed; the archiver must make the new
                       // one
};

struct PendingReplacement {
    ReplacementStage stage = ReplacementStage::Due;
};

// The record as its text, and back. A text that names no known stage reads as Due: a damaged record
// still keeps the replacement pending.
std::string FormatPendingReplacement(const PendingReplacement& pending);
PendingReplacement ParsePendingReplacement(const std::string& text);

// The record of the working folder; empty when there is none.
std::optional<PendingReplacement> ReadPendingReplacement();
// Writes the record so that it is either the old or the new one after a crash (a temporary file renamed
// over it). Raises Exception when it cannot be written.
void WritePendingReplacement(const PendingReplacement& pending);
void ClearPendingReplacement();

} // namespace vadoveru::update
