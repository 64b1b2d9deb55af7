// The signed manifest as the update run fetches it from the maker's folder, and a shop's key file:
// read, then checked as the run checks them. Whatever is accepted must be whole and well-formed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "signing/KeyText.h"
#include "signing/Manifest.h"
#include "signing/Verification.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vadoveru::signing;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Manifest manifest = ParseManifest(text);
        // Accepted: a real date, allowed distinct names, and every line but the signature signed.
        if (!IsReleaseDate(manifest.date) || manifest.signedText.size() > text.size())
            std::abort();
        for (const ManifestEntry& entry : manifest.files)
            if (!ManifestNameProblem(entry.name).empty() || manifest.Find(entry.name) != &entry)
                std::abort();
        try {
            CheckSignature(manifest, {manifest.key});
        } catch (const SigningError&) {
            // A forged or altered manifest: refused with a message.
        }
        if (!manifest.files.empty())
            (void)FileProblem(manifest, manifest.files.front().name, {manifest.files.front().size, {}});
    } catch (const SigningError&) {
        // Malformed: refused with a message naming the line.
    }
    try {
        for (const PublicKey& key : ParsePublicKeyFile(text))
            if (ParsePublicKey(PublicKeyText(key)) != key)
                std::abort();
    } catch (const SigningError&) {
    }
    return 0;
}
