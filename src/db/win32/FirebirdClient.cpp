/*
 * Loads the Firebird client library, trying gds32.dll and then fbclient.dll and returning the
 * first that loads. Each failure's message is collected, and the first name also found as a
 * library of the other width is remembered. When none loads, the error names that wrong-width
 * library if there is one and otherwise says no client is installed, in both cases followed by
 * install advice and the collected reasons.
 */
#include <optional>

#include "core/Text1252.h"
#include "db/DynamicLibrary.h"
#include "db/IBError.h"
#include "db/win32/LibraryWidth.h"

namespace vadoveru::db {

std::unique_ptr<DynamicLibrary> LoadFirebirdClient() {
    // gds32.dll is the InterBase-compatible name (a Firebird kit installs its client under it on
    // request); fbclient.dll is the Firebird kit's own name. The client must be of the program's width.
    const std::string bits = std::to_string(win32::ProgramBits());
    std::string reasons;
    std::optional<win32::OtherWidthLibrary> otherWidth;
    // The order sets the preference: gds32.dll wins when both are loadable.
    for (const char* name : {"gds32.dll", "fbclient.dll"}) {
        try {
            return std::make_unique<DynamicLibrary>(name);
        } catch (const EIBClientError& error) {
            // Reasons are joined by CR LF, one line for each name tried.
            reasons += std::string(reasons.empty() ? "" : "\r\n") + error.what();
            // Only the first wrong-width match is kept for the message.
            if (!otherWidth)
                otherWidth = win32::FindOtherWidthLibrary(name);
        }
    }
    const std::string install = W("Instale o cliente do Firebird de ") + bits +
                                W(" bits (instalação \"Client\" do kit do Firebird, com a opção de instalar "
                                  "gds32.dll) ou copie o fbclient.dll de ") +
                                bits + W(" bits para a pasta do programa.");
    // A wrong-width library found on the system explains the failure better than "not installed",
    // so it is reported first.
    if (otherWidth)
        throw EIBClientError(W("O cliente do Firebird ") + otherWidth->path + W(" não é uma biblioteca de ") +
                             bits + W(" bits (é de ") + std::to_string(otherWidth->bits) +
                             W(" bits): este programa, de ") + bits + W(" bits, não pode usá-lo. ") +
                             install + "\r\n" + reasons);
    throw EIBClientError(W("O cliente do Firebird não está instalado: nem gds32.dll nem fbclient.dll "
                           "puderam ser carregados. ") +
                         install + "\r\n" + reasons);
}

} // namespace vadoveru::db
