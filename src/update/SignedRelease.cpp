#include "update/SignedRelease.h"

#include <cstdio>
#include <filesystem>

#include "core/Exception.h"
#include "core/Text1252.h"
#include "db/AliasStore.h"
#include "ftp/Strings.h"
#include "platform/Files.h"
#include "signing/BuiltInKeys.h"
#include "signing/Verification.h"

namespace vadoveru::update {
namespace {

using signing::kManifestName;

constexpr const char* kManifestPartial = ".\\.vadoveru-manifesto.part";

// A file of the configuration folder, as this system writes paths (also in messages).
std::string InFolder(const std::string& folder, const char* name) {
    return platform::ResolvePath(folder + "\\" + name);
}

// The whole file, or nothing when there is no such file. A file that is there but cannot be read, or
// is longer than limit, raises Exception: a key file nobody can read must not count as no key.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    if (!platform::FileExists(path))
        return std::nullopt;
    std::FILE* file = std::fopen(platform::ResolvePath(path).c_str(), "rb");
    if (!file)
        throw Exception(W("Não foi possível abrir ") + path + ".");
    std::string text;
    char block[65536];
    std::size_t got = 0;
    while (text.size() <= limit && (got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw Exception(W("Não foi possível ler ") + path + ".");
    if (text.size() > limit)
        throw Exception(path + W(" tem mais de ") + std::to_string(limit) + " bytes.");
    return text;
}

std::string Refused(const std::string& why) {
    return why + W("\rNenhum arquivo foi substituído.");
}

} // namespace

std::string SignedRelease::DefaultConfigFolder() {
    const std::string store = bde::AliasStore::DefaultPath();
    const std::size_t slash = store.find_last_of("/\\");
    return slash == std::string::npos ? "." : store.substr(0, slash);
}

std::string SignedRelease::Folder() const {
    return configFolder_.empty() ? DefaultConfigFolder() : configFolder_;
}

bool SignedRelease::IsManifest(std::string_view name) const {
    return manifest_ && name == kManifestName;
}

std::vector<signing::PublicKey> SignedRelease::ShopKeys(const std::string& folder) const {
    std::vector<signing::PublicKey> keys = signing::BuiltInKeys();
    const std::string path = InFolder(folder, kShopKeysFile);
    const std::optional<std::string> text = ReadSmallFile(path, 65536);
    if (!text)
        return keys;
    // Whatever the FTP folder brings lands in the product's folder: a key read from there would
    // trust whoever can write to the FTP folder.
    std::error_code ignored;
    if (std::filesystem::equivalent(platform::ResolvePath(folder), ".", ignored))
        throw Exception(W("as chaves não podem ficar na pasta do produto; mova-as para outra pasta."));
    const std::vector<signing::PublicKey> fromFile = signing::ParsePublicKeyFile(*text);
    if (fromFile.empty())
        throw Exception(W("o arquivo não tem nenhuma chave pública."));
    keys.insert(keys.end(), fromFile.begin(), fromFile.end());
    return keys;
}

// The manifest's text, fetched through a hidden temporary file in the working folder that is removed
// at once: the manifest itself never lands in the product's folder.
std::string SignedRelease::FetchManifest(ftp::TIdFTP& session) const {
    struct Removal {
        ~Removal() { platform::DeleteFile(kManifestPartial); }
    } removal;
    session.Download(kManifestName, kManifestPartial, true, false);
    if (session.LastTransferAborted())
        throw Exception(W("o servidor interrompeu a transferência"));
    std::optional<std::string> text = ReadSmallFile(kManifestPartial, signing::kMaxManifestBytes);
    if (!text)
        throw Exception(W("o arquivo baixado não pôde ser aberto"));
    return std::move(*text);
}

// Stores the date of the accepted manifest; returns why it could not be stored, or an empty text.
std::string SignedRelease::Remember(const std::string& folder, const std::string& date) const {
    std::error_code ignored;
    std::filesystem::create_directories(platform::ResolvePath(folder), ignored);
    const std::string path = InFolder(folder, kAcceptedReleaseFile);
    const std::string fresh = path + ".new";
    std::FILE* file = std::fopen(platform::ResolvePath(fresh).c_str(), "wb");
    const std::string text = date + "\r\n";
    bool stored = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file && std::fclose(file) != 0)
        stored = false;
    stored = stored && platform::RenameFile(fresh, path);
    if (stored)
        return "";
    platform::DeleteFile(fresh);
    return W("Não foi possível gravar ") + path +
           W(", onde fica a data da última atualização assinada aceita (a pasta deve permitir gravação).");
}

std::string SignedRelease::Begin(ftp::TIdFTP& session) {
    manifest_.reset();
    const std::string folder = Folder();
    std::vector<signing::PublicKey> keys;
    try {
        keys = ShopKeys(folder);
    } catch (const std::exception& error) {
        return Refused(W("As chaves de atualização em ") + InFolder(folder, kShopKeysFile) +
                       W(" não puderam ser usadas: ") + error.what());
    }
    if (keys.empty())
        return ""; // the maker does not sign for this shop: the run is as it always was

    const std::string about = W("O manifesto assinado ") + kManifestName + W(" da pasta Lumbrano ");
    std::string text;
    try {
        text = FetchManifest(session);
    } catch (const std::exception& error) {
        std::string reason = ftp::Trim(error.what()); // a reply's text ends with its line break
        if (!reason.empty() && reason.back() == '.')
            reason.pop_back();
        return Refused(about + W("não pôde ser baixado (") + reason +
                       W("). Esta loja só aceita atualizações assinadas pelo fabricante."));
    }
    signing::Manifest manifest;
    try {
        manifest = signing::ParseManifest(text);
        signing::CheckSignature(manifest, keys);
    } catch (const signing::SigningError& error) {
        return Refused(about + W("foi recusado: ") + error.what());
    }

    std::string accepted;
    try {
        accepted = ftp::Trim(ReadSmallFile(InFolder(folder, kAcceptedReleaseFile), 1024).value_or(""));
    } catch (const std::exception& error) {
        return Refused(error.what());
    }
    if (!accepted.empty() && !signing::IsReleaseDate(accepted))
        return Refused(InFolder(folder, kAcceptedReleaseFile) +
                       W(" não tem uma data válida; apague-o para aceitar a próxima atualização assinada."));
    if (manifest.date < accepted)
        return Refused(about + W("é de ") + manifest.date +
                       W(", mais antigo que o último aceito nesta loja (") + accepted +
                       W("): uma atualização antiga não é instalada de novo."));
    if (manifest.date != accepted)
        if (const std::string failed = Remember(folder, manifest.date); !failed.empty())
            return Refused(failed);
    manifest_ = std::move(manifest);
    return "";
}

void SignedRelease::CheckFile(const std::string& name, const std::string& path) const {
    if (!manifest_)
        return;
    std::string problem;
    try {
        problem = signing::FileProblem(*manifest_, name, signing::DigestOfFile(platform::ResolvePath(path)));
    } catch (const signing::SigningError& error) {
        problem = error.what();
    }
    if (!problem.empty())
        throw Exception(W("Arquivo ") + name + W(" recusado: ") + problem +
                        W(" O arquivo da loja foi mantido."));
}

} // namespace vadoveru::update
