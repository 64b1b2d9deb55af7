// The update run with signed releases, against a real FTP server: a shop that holds the maker's key
// puts in place only what the maker's manifest lists with its size and SHA-256; a shop without a key
// runs as it always did.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "ShopFixture.h"
#include "core/Text1252.h"
#include "platform/Files.h"
#include "platform/QtText.h"
#include "signing/FileDigest.h"
#include "signing/Manifest.h"
#include "signing/Signature.h"
#include "support/FtpServer.h"
#include "update/SignedRelease.h"

using namespace vadoveru;
using namespace vadoveru::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kWithErrors = update::kFinalLineWithErrors;
constexpr const char* kSuccess = update::kFinalLineSuccess;

std::string Utf8(const QString& text) {
    return text.toStdString();
}

const signing::KeyPair& MakerKey() {
    static const signing::KeyPair pair = signing::MakeKeyPair();
    return pair;
}

// A release of the maker's folder: an archive, a library, a text the shop already has (same time),
// and the folder of DLLs that is never fetched. Another seed and age give another release.
struct Release {
    std::string rar, dll, text = "notas\r\n";
    TDateTime rarTime, dllTime, textTime = DaysAgo(30, 8, 0);

    explicit Release(unsigned seed = 1, int age = 10)
        : rar(RandomBytes(200000, seed)), dll(RandomBytes(70000 + seed, seed + 100)),
          rarTime(DaysAgo(age, 9, 15)), dllTime(DaysAgo(age + 2, 17, 40)) {}

    void Publish(Shop& shop) const {
        WriteFile(shop.Remote("Lumbrano.rar"), rar, rarTime);
        WriteFile(shop.Remote("relatorios.dll"), dll, dllTime);
        WriteFile(shop.Remote("LEIAME.TXT"), text, textTime);
        fs::create_directories(shop.Remote("Arquivos_dlls"));
        if (!fs::exists(shop.Local("LEIAME.TXT")))
            WriteFile(shop.Local("LEIAME.TXT"), "local notes", textTime + 30.0 / 86400);
    }
};

// Signs the maker's folder as vadoveru-sign does: every file but the manifest, folders left out.
void Sign(Shop& shop, const std::string& date, const signing::SecretKey& key = MakerKey().secretKey) {
    std::vector<signing::ManifestEntry> entries;
    for (const auto& file : fs::directory_iterator(shop.remote)) {
        const std::string name = file.path().filename().string();
        if (!file.is_regular_file() || name == signing::kManifestName)
            continue;
        const signing::FileDigest digest = signing::DigestOfFile(file.path().string());
        entries.push_back({name, digest.size, digest.sha256});
    }
    std::ofstream(shop.Remote(signing::kManifestName), std::ios::binary | std::ios::trunc)
        << signing::WriteManifest(date, entries, key);
}

// The shop's key file beside the alias store.
void GiveKeys(Shop& shop, const std::vector<signing::PublicKey>& keys) {
    std::ofstream out(shop.root + "/" + update::kShopKeysFile, std::ios::binary | std::ios::trunc);
    out << "# the maker's keys\r\n";
    for (const auto& key : keys)
        out << signing::PublicKeyText(key) << "\r\n";
}

// What the archiver leaves after a run that handed it a new archive: the new executable.
void Unpack(Shop& shop) {
    std::ofstream(shop.Local("Lumbrano.exe"), std::ios::binary) << "new executable";
    shop.started.clear();
}

// Whether a file of the shop holds exactly these bytes (without printing megabytes when not).
::testing::AssertionResult Holds(const std::string& path, const std::string& bytes) {
    const std::string actual = ReadFile(path);
    if (actual == bytes)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << path << " holds " << actual.size() << " other bytes (" << bytes.size() << " expected)";
}

// Changes one byte in the middle of a remote file, keeping its size and time.
void ChangeOneByte(Shop& shop, const std::string& name) {
    std::string bytes = ReadFile(shop.Remote(name));
    bytes[bytes.size() / 2] ^= 0x20;
    const TDateTime when = *platform::GetFileModified(shop.Remote(name));
    WriteFile(shop.Remote(name), bytes, when);
}

std::unique_ptr<update::Tfrmvelkoupdate> RunUpdate(Shop& shop) {
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    EXPECT_TRUE(shop.messages.empty());
    form->Button1->click();
    return form;
}

int NodeOf(const update::Tfrmvelkoupdate& form, const std::string& name) {
    for (int i = 0; i < form.TreeView3->topLevelItemCount(); ++i)
        if (Utf8(form.TreeView3->topLevelItem(i)->text(0)).ends_with(" " + name))
            return i;
    ADD_FAILURE() << name << " is not listed";
    return 0;
}

void ExpectNoTemporaryFiles(const Shop& shop) {
    for (const auto& e : fs::directory_iterator(shop.shop))
        EXPECT_FALSE(e.path().filename().string().starts_with(".vadoveru-")) << e.path();
}

// A refused run: the message, the line with errors, and the shop's folder as it was.
void ExpectNothingReplaced(const Shop& shop, const update::Tfrmvelkoupdate& form,
                           const std::string& message) {
    ASSERT_EQ(shop.messages.size(), 1u) << message;
    EXPECT_NE(Utf8(shop.messages[0]).find(message), std::string::npos) << Utf8(shop.messages[0]);
    EXPECT_NE(Utf8(shop.messages[0]).find("Nenhum arquivo foi substituído."), std::string::npos);
    EXPECT_TRUE(shop.informations.empty());
    EXPECT_EQ(Utf8(form.lblstatus->text()), kWithErrors);
    EXPECT_FALSE(fs::exists(shop.Local("Lumbrano.rar")));
    EXPECT_FALSE(fs::exists(shop.Local("relatorios.dll")));
    EXPECT_FALSE(fs::exists(shop.Local(signing::kManifestName)));
    EXPECT_EQ(ReadFile(shop.Local("LEIAME.TXT")), "local notes");
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
    EXPECT_FALSE(fs::exists(shop.Local("Lumbrano.old")));
    EXPECT_TRUE(shop.started.empty());
    ExpectNoTemporaryFiles(shop);
}

} // namespace

TEST(SignedUpdate, SignedReleaseIsAppliedAndItsDateRemembered) {
    Shop shop;
    Release release;
    release.Publish(shop);
    Sign(shop, "2025-03-01T10:00:00Z");
    // The shop holds an older key of the maker and the current one, as while keys are being changed.
    GiveKeys(shop, {signing::MakeKeyPair().publicKey, MakerKey().publicKey});

    auto form = RunUpdate(shop);
    EXPECT_EQ(Utf8(form->lblstatus->text()), kSuccess);
    EXPECT_TRUE(shop.informations.empty());
    EXPECT_TRUE(Holds(shop.Local("Lumbrano.rar"), release.rar));
    EXPECT_TRUE(Holds(shop.Local("relatorios.dll"), release.dll));
    EXPECT_EQ(ReadFile(shop.Local("LEIAME.TXT")), "local notes"); // up to date: not fetched, not checked
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.old")), "old executable");
    EXPECT_EQ(shop.started.size(), 1u); // the archiver unpacks the new executable
    // The manifest was read, never put in place; the tree still lists it, as up to date.
    EXPECT_FALSE(fs::exists(shop.Local(signing::kManifestName)));
    ASSERT_EQ(form->TreeView3->topLevelItemCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form->NodeStateOf(i), update::nsUpToDate) << i;
    EXPECT_EQ(ReadFile(shop.root + "/" + update::kAcceptedReleaseFile), "2025-03-01T10:00:00Z\r\n");
    ExpectNoTemporaryFiles(shop);

    // The same release again: accepted, nothing to fetch.
    Unpack(shop);
    form.reset();
    form = RunUpdate(shop);
    EXPECT_EQ(Utf8(form->lblstatus->text()), kSuccess);
    EXPECT_TRUE(shop.informations.empty());
    EXPECT_TRUE(shop.started.empty());
}

TEST(SignedUpdate, ManifestOrKeysThatCannotBeTrustedRefuseTheWholeRun) {
    struct Case {
        const char* what;
        std::function<void(Shop&)> spoil;
        std::string message;
    } cases[] = {
        {"missing manifest", [](Shop& shop) { fs::remove(shop.Remote(signing::kManifestName)); },
         "O manifesto assinado vadoveru-manifesto.txt da pasta Lumbrano não pôde ser baixado (No such file "
         "or "
         "directory). Esta loja só aceita atualizações assinadas pelo fabricante."},
        {"signed by another key",
         [](Shop& shop) { Sign(shop, "2025-03-01T10:00:00Z", signing::MakeKeyPair().secretKey); },
         "vadoveru-manifesto.txt da pasta Lumbrano foi recusado: foi assinado com uma chave que não é a do "
         "fabricante configurada aqui"},
        {"manifest changed after signing",
         [](Shop& shop) {
             std::string text = ReadFile(shop.Remote(signing::kManifestName));
             text.replace(text.find("arquivo 2"), 9, "arquivo 3"); // another size for Lumbrano.rar
             std::ofstream(shop.Remote(signing::kManifestName), std::ios::binary | std::ios::trunc) << text;
         },
         "foi recusado: a assinatura não confere: o manifesto foi alterado depois de assinado."},
        {"manifest cut short",
         [](Shop& shop) {
             const std::string text = ReadFile(shop.Remote(signing::kManifestName));
             std::ofstream(shop.Remote(signing::kManifestName), std::ios::binary | std::ios::trunc)
                 << text.substr(0, text.find("assinatura"));
         },
         "foi recusado: o manifesto termina antes da linha \"assinatura\"."},
        {"not a manifest",
         [](Shop& shop) {
             std::ofstream(shop.Remote(signing::kManifestName), std::ios::binary | std::ios::trunc)
                 << "<html>";
         },
         "foi recusado: linha 1: não é um manifesto do vadoveru"},
        {"unreadable key file",
         [](Shop& shop) {
             std::ofstream(shop.root + "/update-keys.txt", std::ios::binary) << "chave errada\r\n";
         },
         "update-keys.txt não puderam ser usadas: linha 1: Uma chave pública tem 44 caracteres"},
        {"key file in the product's folder",
         [](Shop& shop) {
             fs::copy_file(shop.root + "/bde.cfg", shop.Local("bde.cfg"));
             ::setenv("VADOVERU_BDE_CONFIG", shop.Local("bde.cfg").c_str(), 1);
             std::ofstream(shop.Local("update-keys.txt"), std::ios::binary)
                 << signing::PublicKeyText(MakerKey().publicKey);
         },
         "não puderam ser usadas: as chaves não podem ficar na pasta do produto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop;
        Release().Publish(shop);
        Sign(shop, "2025-03-01T10:00:00Z");
        GiveKeys(shop, {MakerKey().publicKey});
        c.spoil(shop);
        auto form = RunUpdate(shop);
        ExpectNothingReplaced(shop, *form, c.message);
        EXPECT_FALSE(fs::exists(shop.root + "/" + update::kAcceptedReleaseFile));
    }
}

TEST(SignedUpdate, FilesThatDoNotMatchTheManifestAreRefusedOneByOne) {
    struct Case {
        const char* what;
        std::function<void(Shop&)> spoil;
        std::string refused, message;
    } cases[] = {
        {"a byte of the archive", [](Shop& shop) { ChangeOneByte(shop, "Lumbrano.rar"); }, "Lumbrano.rar",
         "Arquivo Lumbrano.rar recusado: o conteúdo (SHA-256) não confere com o manifesto assinado. O "
         "arquivo da "
         "loja foi mantido."},
        {"a byte of the library", [](Shop& shop) { ChangeOneByte(shop, "relatorios.dll"); }, "relatorios.dll",
         "Arquivo relatorios.dll recusado: o conteúdo (SHA-256) não confere com o manifesto assinado."},
        {"a byte more",
         [](Shop& shop) {
             const TDateTime when = *platform::GetFileModified(shop.Remote("relatorios.dll"));
             WriteFile(shop.Remote("relatorios.dll"), ReadFile(shop.Remote("relatorios.dll")) + "!", when);
         },
         "relatorios.dll",
         "Arquivo relatorios.dll recusado: tem 70002 bytes; o manifesto assinado diz 70001."},
        {"a file not in the manifest",
         [](Shop& shop) { WriteFile(shop.Remote("extra.dll"), "MZ planted", DaysAgo(1, 3, 0)); }, "extra.dll",
         "Arquivo extra.dll recusado: não consta no manifesto assinado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop;
        const Release release;
        release.Publish(shop);
        std::ofstream(shop.Local(c.refused), std::ios::binary) << "shop's copy";
        Sign(shop, "2025-03-01T10:00:00Z");
        GiveKeys(shop, {MakerKey().publicKey});
        c.spoil(shop);
        auto form = RunUpdate(shop);

        // Refused like a failed download: the message, the red line, the old file, no new executable.
        ASSERT_EQ(shop.informations.size(), 1u);
        EXPECT_EQ(Utf8(shop.informations[0]).rfind(c.message, 0), 0u) << Utf8(shop.informations[0]);
        EXPECT_TRUE(shop.messages.empty());
        EXPECT_EQ(ReadFile(shop.Local(c.refused)), "shop's copy");
        EXPECT_EQ(form->NodeStateOf(NodeOf(*form, c.refused)), update::nsToFetch);
        EXPECT_EQ(Utf8(form->lblstatus->text()), kWithErrors);
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
        EXPECT_TRUE(shop.started.empty());
        ExpectNoTemporaryFiles(shop);
        // The files that match their entries are the maker's: they are put in place, as after any
        // failed download.
        for (const auto& [name, bytes] :
             {std::pair{"Lumbrano.rar", release.rar}, {"relatorios.dll", release.dll}}) {
            if (name != c.refused) {
                EXPECT_TRUE(Holds(shop.Local(name), bytes));
            }
        }
    }
}

TEST(SignedUpdate, OlderSignedReleaseServedAgainIsRefused) {
    Shop shop;
    const Release older(7, 40), newer(8, 10);
    newer.Publish(shop);
    Sign(shop, "2025-03-01T10:00:00Z");
    GiveKeys(shop, {MakerKey().publicKey});
    auto form = RunUpdate(shop);
    ASSERT_EQ(Utf8(form->lblstatus->text()), kSuccess);
    form.reset();

    // Whoever answers in the server's place serves the earlier release, signed by the maker back then.
    Unpack(shop);
    older.Publish(shop);
    Sign(shop, "2025-01-15T08:00:00Z");
    form = RunUpdate(shop);
    ASSERT_EQ(shop.messages.size(), 1u);
    EXPECT_NE(Utf8(shop.messages[0])
                  .find("é de 2025-01-15T08:00:00Z, mais antigo que o último aceito nesta loja "
                        "(2025-03-01T10:00:00Z): uma atualização antiga não é instalada de novo."),
              std::string::npos)
        << Utf8(shop.messages[0]);
    EXPECT_EQ(Utf8(form->lblstatus->text()), kWithErrors);
    EXPECT_TRUE(Holds(shop.Local("Lumbrano.rar"), newer.rar));
    EXPECT_TRUE(Holds(shop.Local("relatorios.dll"), newer.dll));
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "new executable");
    EXPECT_TRUE(shop.started.empty());
    EXPECT_EQ(ReadFile(shop.root + "/" + update::kAcceptedReleaseFile), "2025-03-01T10:00:00Z\r\n");
    form.reset();

    // The maker going back on purpose signs the earlier files anew, with a later date.
    shop.messages.clear();
    Sign(shop, "2025-03-02T09:00:00Z");
    form = RunUpdate(shop);
    EXPECT_EQ(Utf8(form->lblstatus->text()), kSuccess);
    EXPECT_TRUE(Holds(shop.Local("relatorios.dll"), older.dll));
    EXPECT_EQ(ReadFile(shop.root + "/" + update::kAcceptedReleaseFile), "2025-03-02T09:00:00Z\r\n");
}

TEST(SignedUpdate, WithoutAKeyTheRunIsAsAlways) {
    // The maker signs, but this shop was given no key: a changed file comes down as before, and the
    // manifest is a file of the folder like any other.
    Shop shop;
    const Release release;
    release.Publish(shop);
    Sign(shop, "2025-03-01T10:00:00Z");
    ChangeOneByte(shop, "relatorios.dll");
    auto form = RunUpdate(shop);
    EXPECT_EQ(Utf8(form->lblstatus->text()), kSuccess);
    EXPECT_TRUE(shop.informations.empty());
    EXPECT_TRUE(Holds(shop.Local("relatorios.dll"), ReadFile(shop.Remote("relatorios.dll"))));
    EXPECT_EQ(ReadFile(shop.Local(signing::kManifestName)), ReadFile(shop.Remote(signing::kManifestName)));
    EXPECT_EQ(shop.started.size(), 1u);
    EXPECT_FALSE(fs::exists(shop.root + "/" + update::kAcceptedReleaseFile));

    // A key file with no key in it yet is a mistake, not "no key".
    Unpack(shop);
    form.reset();
    std::ofstream(shop.root + "/" + update::kShopKeysFile) << "# the maker's key goes here\n";
    form = RunUpdate(shop);
    ASSERT_EQ(shop.messages.size(), 1u);
    EXPECT_NE(Utf8(shop.messages[0]).find("não puderam ser usadas: o arquivo não tem nenhuma chave pública."),
              std::string::npos);
    EXPECT_EQ(Utf8(form->lblstatus->text()), kWithErrors);
}
