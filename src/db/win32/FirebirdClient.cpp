#include "core/Text1252.h"
#include "db/DynamicLibrary.h"
#include "db/IBError.h"

namespace vadoveru::db {

std::unique_ptr<DynamicLibrary> LoadFirebirdClient() {
    // gds32.dll is the InterBase-compatible name (a Firebird kit installs its client under it on
    // request); fbclient.dll is the Firebird kit's own name.
    std::string reasons;
    for (const char* name : {"gds32.dll", "fbclient.dll"}) {
        try {
            return std::make_unique<DynamicLibrary>(name);
        } catch (const EIBClientError& error) {
            reasons += std::string(reasons.empty() ? "" : "\r\n") + error.what();
        }
    }
    throw EIBClientError(W("O cliente do Firebird não está instalado: nem gds32.dll nem fbclient.dll "
                           "puderam ser carregados (instale o cliente do Firebird de 64 bits ou copie "
                           "fbclient.dll para a pasta do programa).\r\n") +
                         reasons);
}

} // namespace vadoveru::db
