// vadoveru-sign: the maker's tool for signed releases.
//   vadoveru-sign keygen SECRET-KEY-FILE PUBLIC-KEY-FILE
//       makes a key pair (Ed25519); neither file may exist yet. The public key file is what the
//       shops get; the secret one never leaves the maker.
//   vadoveru-sign sign SECRET-KEY-FILE FOLDER [DATE]
//       writes FOLDER\vadoveru-manifesto.txt: each file of FOLDER (folders inside it are left out)
//       with its size and SHA-256, dated DATE (YYYY-MM-DDTHH:MM:SSZ, UTC; default now), signed.
//   vadoveru-sign check PUBLIC-KEY FOLDER
//       checks FOLDER against its manifest: the signature (PUBLIC-KEY is a key file or the key
//       itself) and every file. Exit code 0 when all agree, 1 otherwise.
// Messages are UTF-8; file names are used as the system gives them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/Text1252.h"
#include "platform/Files.h"
#include "platform/StandardOutput.h"
#include "signing/FileDigest.h"
#include "signing/KeyText.h"
#include "signing/Manifest.h"
#include "signing/Signature.h"
#include "signing/Verification.h"

namespace {

using namespace vadoveru;
using namespace vadoveru::signing;

constexpr const char* kUsage = "uso: vadoveru-sign keygen CHAVE-SECRETA CHAVE-PUBLICA\n"
                               "     vadoveru-sign sign CHAVE-SECRETA PASTA [AAAA-MM-DDTHH:MM:SSZ]\n"
                               "     vadoveru-sign check CHAVE-PUBLICA PASTA\n";

void Say(const std::string& text) { // program text (Windows-1252) to the terminal
    std::cout << Utf8FromCp1252(text) << "\n";
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return platform::ResolvePath(folder + "\\" + name);
}

std::string ReadWhole(const std::string& path, std::size_t limit) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw SigningError(W("Não foi possível abrir ") + path + ".");
    std::string text;
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && text.size() <= limit)
        text.append(block, got);
    std::fclose(file);
    if (text.size() > limit)
        throw SigningError(path + W(" é grande demais para um arquivo de chave ou manifesto."));
    return text;
}

void WriteNew(const std::string& path, const std::string& text) {
    if (platform::FileExists(path) || platform::DirectoryExists(path))
        throw SigningError(path + W(" já existe: não foi substituído."));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw SigningError(W("Não foi possível criar ") + path + ".");
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written)
        throw SigningError(W("Não foi possível gravar ") + path + ".");
}

// The regular files of the folder, by name, without the manifest itself.
std::vector<std::string> FilesOf(const std::string& folder) {
    if (!platform::DirectoryExists(platform::ResolvePath(folder)))
        throw SigningError(W("A pasta ") + folder + W(" não existe."));
    std::vector<std::string> names;
    for (const std::string& name : platform::FindFiles(folder + "\\*"))
        if (name != kManifestName && platform::FileExists(InFolder(folder, name)))
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

int MakeKeys(const std::string& secretPath, const std::string& publicPath) {
    if (platform::FileExists(secretPath) || platform::FileExists(publicPath))
        throw SigningError(W("Os arquivos de chave já existem: nada foi substituído."));
    KeyPair pair = MakeKeyPair();
    WriteNew(secretPath, SecretKeyFileText(pair.secretKey));
    std::error_code failed; // only its owner may read the secret key
    std::filesystem::permissions(
        secretPath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, failed);
    if (failed)
        Say(W("Aviso: não foi possível restringir o acesso a ") + secretPath + ": " + failed.message());
    WriteNew(publicPath, PublicKeyFileText(pair.publicKey));
    Say(W("Chave pública (para as lojas): ") + PublicKeyText(pair.publicKey));
    return 0;
}

int SignFolder(const std::string& secretPath, const std::string& folder, const std::string& date) {
    const SecretKey secretKey = ParseSecretKeyFile(ReadWhole(secretPath, 4096));
    const std::string secretText = SecretKeyText(secretKey);
    std::vector<ManifestEntry> entries;
    for (const std::string& name : FilesOf(folder)) {
        if (const std::string problem = ManifestNameProblem(name); !problem.empty())
            throw SigningError(W("Não é possível assinar ") + name + ": " + problem);
        const FileDigest digest = DigestOfFile(InFolder(folder, name));
        // The folder is published as it is: a copy of the secret key there would go out with it.
        if (digest.size <= 4096 &&
            ReadWhole(InFolder(folder, name), 4096).find(secretText) != std::string::npos)
            throw SigningError(name + W(" contém a chave secreta: tire-o da pasta antes de assinar."));
        entries.push_back({name, digest.size, digest.sha256});
    }
    const std::string manifestPath = InFolder(folder, kManifestName);
    std::FILE* file = std::fopen(manifestPath.c_str(), "wb");
    if (!file)
        throw SigningError(W("Não foi possível criar ") + manifestPath + ".");
    const std::string text = WriteManifest(date, entries, secretKey);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written)
        throw SigningError(W("Não foi possível gravar ") + manifestPath + ".");
    Say(manifestPath + ": " + std::to_string(entries.size()) + " arquivo(s), data " + date + ", chave " +
        PublicKeyText(PublicKeyOf(secretKey)));
    return 0;
}

std::vector<PublicKey> ReadPublicKeys(const std::string& argument) {
    if (!platform::FileExists(argument))
        return {ParsePublicKey(argument)}; // the key itself
    const std::vector<PublicKey> keys = ParsePublicKeyFile(ReadWhole(argument, 65536));
    if (keys.empty())
        throw SigningError(argument + W(" não tem nenhuma chave pública."));
    return keys;
}

int CheckFolder(const std::string& keyArgument, const std::string& folder) {
    const std::vector<PublicKey> keys = ReadPublicKeys(keyArgument);
    const std::vector<std::string> present = FilesOf(folder);
    const std::string manifestPath = InFolder(folder, kManifestName);
    const std::string text = ReadWhole(manifestPath, kMaxManifestBytes);
    Manifest manifest;
    try {
        manifest = ParseManifest(text);
        CheckSignature(manifest, keys);
    } catch (const SigningError& error) {
        throw SigningError(manifestPath + ": " + error.what());
    }
    Say(manifestPath + ": assinatura confere; data " + manifest.date + ", " +
        std::to_string(manifest.files.size()) + " arquivo(s).");
    int problems = 0;
    for (const ManifestEntry& entry : manifest.files) {
        if (std::find(present.begin(), present.end(), entry.name) == present.end()) {
            Say(entry.name + W(": está no manifesto mas não na pasta."));
            ++problems;
            continue;
        }
        const std::string problem =
            FileProblem(manifest, entry.name, DigestOfFile(InFolder(folder, entry.name)));
        Say(entry.name + ": " + (problem.empty() ? "confere." : problem));
        problems += problem.empty() ? 0 : 1;
    }
    for (const std::string& name : present) {
        if (!manifest.Find(name)) {
            Say(name + W(": não consta no manifesto assinado (a atualização o recusaria)."));
            ++problems;
        }
    }
    Say(problems == 0 ? W("Tudo confere.") : std::to_string(problems) + W(" problema(s)."));
    return problems == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    platform::SetBinaryStandardOutput(); // the same bytes on every system
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "keygen")
            return MakeKeys(args[1], args[2]);
        if ((args.size() == 3 || args.size() == 4) && args[0] == "sign")
            return SignFolder(args[1], args[2], args.size() == 4 ? args[3] : ReleaseDateNow());
        if (args.size() == 3 && args[0] == "check")
            return CheckFolder(args[1], args[2]);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "vadoveru-sign: " << Utf8FromCp1252(error.what()) << "\n";
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
