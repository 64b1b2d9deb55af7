/*
 * Keeps the pending-replacement record as a two-line text file in the working folder. Format and
 * Parse convert between the stage and that text, while Read and Write go through the file. Write
 * replaces the record by renaming a freshly written temporary file over it.
 */
#include "update/PendingReplacement.h"

#include <fstream>
#include <sstream>

#include "core/Exception.h"
#include "core/Text1252.h"
#include "platform/Files.h"

namespace vadoveru::update {
namespace {

constexpr const char* kStageKey = "etapa=";
constexpr const char* kStageDue = "aguardando";
constexpr const char* kStageRemoved = "executavel-removido";
constexpr const char* kTemporaryName = ".vadoveru_substituicao.tmp";

} // namespace

std::string FormatPendingReplacement(const PendingReplacement& pending) {
    return std::string("Substituicao do Lumbrano.exe pendente (vadoveru_lumbrano)\r\n") + kStageKey +
           (pending.stage == ReplacementStage::ExecutableRemoved ? kStageRemoved : kStageDue) + "\r\n";
}

PendingReplacement ParsePendingReplacement(const std::string& text) {
    PendingReplacement pending;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Stripping a trailing CR lets both CR LF and LF line ends match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == std::string(kStageKey) + kStageRemoved)
            pending.stage = ReplacementStage::ExecutableRemoved;
    }
    return pending;
}

std::optional<PendingReplacement> ReadPendingReplacement() {
    if (!platform::FileExists(kPendingReplacementFile))
        return std::nullopt;
    std::ifstream in(platform::ResolvePath(kPendingReplacementFile), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return ParsePendingReplacement(text.str());
}

void WritePendingReplacement(const PendingReplacement& pending) {
    {
        // The inner block closes the temporary file before the rename, so the rename sees the
        // complete text.
        std::ofstream out(platform::ResolvePath(kTemporaryName), std::ios::binary | std::ios::trunc);
        out << FormatPendingReplacement(pending);
        out.flush();
        if (!out)
            throw Exception(W("Não foi possível gravar ") + kPendingReplacementFile + W(" nesta pasta."));
    }
    // On a failed rename the temporary is removed so it is not left beside the record.
    if (!platform::RenameFile(kTemporaryName, kPendingReplacementFile)) {
        platform::DeleteFile(kTemporaryName);
        throw Exception(W("Não foi possível gravar ") + kPendingReplacementFile + W(" nesta pasta."));
    }
}

void ClearPendingReplacement() {
    // Deleting the file ends the record, and Read then returns empty.
    platform::DeleteFile(kPendingReplacementFile);
}

} // namespace vadoveru::update
