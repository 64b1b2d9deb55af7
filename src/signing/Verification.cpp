/*
 * Checks a parsed manifest against the trusted signer keys, and a downloaded file against the
 * manifest entry of the same name. Each failure becomes a message for the operator.
 */
#include "signing/Verification.h"

#include <algorithm>

#include "core/Text1252.h"

namespace vadoveru::signing {

void CheckSignature(const Manifest& manifest, const std::vector<PublicKey>& trusted) {
    // Membership is tested before the signature, so a manifest signed by an unknown key is
    // reported as such even when its signature is sound.
    if (std::find(trusted.begin(), trusted.end(), manifest.key) == trusted.end())
        throw SigningError(
            W("foi assinado com uma chave que não é a do fabricante configurada aqui (chave ") +
            PublicKeyText(manifest.key) + ").");
    if (!SignatureValid(manifest))
        throw SigningError(W("a assinatura não confere: o manifesto foi alterado depois de assinado."));
}

std::string FileProblem(const Manifest& manifest, std::string_view name, const FileDigest& digest) {
    const ManifestEntry* entry = manifest.Find(name);
    if (!entry)
        return W("não consta no manifesto assinado.");
    if (entry->size != digest.size)
        return W("tem ") + std::to_string(digest.size) + W(" bytes; o manifesto assinado diz ") +
               std::to_string(entry->size) + ".";
    if (entry->sha256 != digest.sha256)
        return W("o conteúdo (SHA-256) não confere com o manifesto assinado.");
    return "";
}

} // namespace vadoveru::signing
