/*
 * Tests the release-signing pieces end to end. A manifest written with a secret key is parsed back
 * and its signature verified, and every edit of the signed text or malformed line is refused with
 * a message that names the line. Keys and key files round-trip through text, and file digests are
 * checked against the parsed manifest. Most tests start from WriteManifest over TwoFiles and the
 * shared Maker key pair, then feed ParseManifest, SignatureValid, CheckSignature or FileProblem.
 * Error messages are converted from code page 1252 to UTF-8 and compared by prefix, so only the
 * start of each Portuguese sentence has to match.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/Text1252.h"
#include "signing/FileDigest.h"
#include "signing/KeyText.h"
#include "signing/Manifest.h"
#include "signing/Signature.h"
#include "signing/Verification.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::signing;

namespace {

// The message of the SigningError the call raises, as UTF-8; empty when it raises none.
template <typename F> std::string ErrorOf(F&& call) {
    // Only SigningError is caught; any other exception propagates and fails the test instead of
    // passing as an empty message.
    try {
        call();
    } catch (const SigningError& error) {
        // The message is in code page 1252; it is converted so it compares with the UTF-8 literals
        // in this file.
        return Utf8FromCp1252(error.what());
    }
    return "";
}

// Made once on the first call and then reused by every test in the process; tests that need a
// second key make their own with MakeKeyPair.
const KeyPair& Maker() {
    static const KeyPair pair = MakeKeyPair();
    return pair;
}

std::vector<ManifestEntry> TwoFiles() {
    // A five-byte file and an empty file whose name contains a blank; each size and digest is
    // taken from the literal contents, "12345" and the empty string.
    return {{"Lumbrano.rar", 5, Sha256Of("12345")}, {"notas fiscais.dll", 0, Sha256Of("")}};
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    // A missing pattern counts as a test failure, but the text is returned unchanged so the
    // caller's later expectations still run.
    EXPECT_NE(at, std::string::npos) << from;
    // Only the first occurrence is replaced.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST(Manifest, WrittenManifestReadsBackAndVerifies) {
    const std::string text = WriteManifest("2025-01-31T14:05:00Z", TwoFiles(), Maker().secretKey);
    const Manifest manifest = ParseManifest(text);
    EXPECT_EQ(manifest.date, "2025-01-31T14:05:00Z");
    EXPECT_EQ(manifest.key, Maker().publicKey);
    ASSERT_EQ(manifest.files.size(), 2u);
    EXPECT_EQ(manifest.files[1].name, "notas fiscais.dll"); // blanks inside a name are kept
    EXPECT_EQ(manifest.files[0].size, 5u);
    EXPECT_EQ(manifest.files[0].sha256, Sha256Of("12345"));
    EXPECT_TRUE(SignatureValid(manifest));
    // Find returns a pointer into files, so the match is checked by address.
    EXPECT_EQ(manifest.Find("Lumbrano.rar"), &manifest.files[0]);
    EXPECT_EQ(manifest.Find("lumbrano.rar"), nullptr); // names as the server lists them, exactly

    // Line ends changed on the way (an ASCII-mode transfer, an editor) do not matter; the text does.
    std::string lf;
    for (const char c : text)
        if (c != '\r')
            lf += c;
    EXPECT_TRUE(SignatureValid(ParseManifest(lf)));
    // Cutting the last byte drops the final LF, leaving the signature line at the very end of the
    // text.
    EXPECT_TRUE(SignatureValid(ParseManifest(lf.substr(0, lf.size() - 1)))); // no final line end
}

TEST(Manifest, AnyChangeOfTheSignedTextBreaksTheSignature) {
    const std::string text = WriteManifest("2025-01-31T14:05:00Z", TwoFiles(), Maker().secretKey);
    const std::string sha = Sha256Text(Sha256Of("12345"));
    // Each pair edits one part of the signed text: the date, a size, a digest, a name, or a whole
    // entry line. Every edited text must still parse, since ParseManifest is outside the
    // expectation, so the refusal has to come from SignatureValid.
    const std::string changes[][2] = {
        {"data 2025-01-31T14:05:00Z", "data 2026-01-31T14:05:00Z"},
        {"arquivo 5 ", "arquivo 6 "},
        {sha, Sha256Text(Sha256Of("12346"))},
        {"Lumbrano.rar", "Lumbrano.exe"},
        {"arquivo 0 " + Sha256Text(Sha256Of("")) + " notas fiscais.dll\r\n", ""}, // an entry removed
    };
    for (const auto& change : changes) {
        const Manifest changed = ParseManifest(Replace(text, change[0], change[1]));
        EXPECT_FALSE(SignatureValid(changed)) << change[0];
    }
    // Another key's line with the maker's signature: not that key's signature either.
    const KeyPair other = MakeKeyPair();
    // The edited text still parses with the other key, so the refusal comes from the signature
    // check and not from parsing.
    EXPECT_FALSE(SignatureValid(ParseManifest(Replace(text, "chave " + PublicKeyText(Maker().publicKey),
                                                      "chave " + PublicKeyText(other.publicKey)))));
}

TEST(Manifest, MalformedTextIsRefusedNamingTheLine) {
    const std::string good = WriteManifest("2025-01-31T14:05:00Z", TwoFiles(), Maker().secretKey);
    const std::string sha = Sha256Text(Sha256Of("12345"));
    const std::string entry = "arquivo 5 " + sha + " Lumbrano.rar";
    // Runs from the signature line to the end of the text, and is used below to append a second
    // signature line.
    const std::string signatureLine = good.substr(good.find("assinatura "));
    struct Case {
        std::string text, message;
    } cases[] = {
        {"", "o manifesto está vazio"},
        {"\xEF\xBB\xBF" + good, "linha 1: não é um manifesto do vadoveru"}, // a byte-order mark
        {Replace(good, "vadoveru-manifesto 1", "vadoveru-manifesto 2"),
         "linha 1: versão de manifesto não suportada"},
        {Replace(good, "data 2025-01-31", "data 2025-02-29"), "linha 2: esperada a data"},
        {Replace(good, "T14:05:00Z", "T24:05:00Z"), "linha 2: esperada a data"},
        {Replace(good, "T14:05:00Z", " 14:05:00"), "linha 2: esperada a data"},
        {Replace(good, "chave ", "key "), "linha 3: esperada a chave"},
        {Replace(good, "chave " + PublicKeyText(Maker().publicKey),
                 "chave " + SecretKeyText(Maker().secretKey)),
         "linha 3: Isto é uma chave secreta"},
        {Replace(good, "arquivo 5 ", "arquivo 05 "), "linha 4: tamanho inválido"},
        {Replace(good, "arquivo 5 ", "arquivo -5 "), "linha 4: tamanho inválido"},
        {Replace(good, "arquivo 5 ", "arquivo 18446744073709551616 "), "linha 4: tamanho inválido"},
        {Replace(good, "arquivo 5 ", "arquivo 5  "), "linha 4: SHA-256 inválido"},
        {Replace(good, sha, sha.substr(1)), "linha 4: SHA-256 inválido"},
        {Replace(good, sha, "g" + sha.substr(1)), "linha 4: SHA-256 inválido"},
        {Replace(good, entry, "arquivo 5 " + sha), "linha 4: uma linha \"arquivo\" tem tamanho"},
        {Replace(good, "Lumbrano.rar", "../Lumbrano.rar"),
         "linha 4: o nome de arquivo \"../Lumbrano.rar\" tem"},
        {Replace(good, "Lumbrano.rar", "C:Lumbrano.rar"),
         "linha 4: o nome de arquivo \"C:Lumbrano.rar\" tem"},
        {Replace(good, "Lumbrano.rar", "sub\\Lumbrano.rar"), "linha 4: o nome de arquivo"},
        {Replace(good, "Lumbrano.rar", ".."), "linha 4: \".\" e \"..\" não são nomes"},
        {Replace(good, "Lumbrano.rar", "Lumbrano.rar "),
         "linha 4: o nome de arquivo \"Lumbrano.rar \" começa ou"},
        {Replace(good, "Lumbrano.rar", std::string(1001, 'a')), "linha 4: nome de arquivo com mais de 1000"},
        {Replace(good, "Lumbrano.rar", "Lumbrano\trar"), "linha 4: caractere de controle"},
        {Replace(good, "Lumbrano.rar", std::string("Lumbrano\0rar", 12)), "linha 4: caractere de controle"},
        {Replace(good, "Lumbrano.rar\r", "Lumbrano.rar\r\r"), "linha 4: caractere de controle"},
        {Replace(good, entry, entry + "\r\n" + entry),
         "linha 5: o arquivo \"Lumbrano.rar\" aparece duas vezes"},
        {Replace(good, entry, entry + "\r\n"), "linha 5: esperada uma linha \"arquivo\" ou"},
        {Replace(good, entry, "# " + entry), "linha 4: esperada uma linha \"arquivo\" ou"},
        {good.substr(0, good.find("assinatura ")), "o manifesto termina antes da linha \"assinatura\""},
        {good + "\r\n", "linha 7: há texto depois da assinatura"},
        {good + signatureLine, "linha 7: há texto depois da assinatura"},
        {Replace(good, "assinatura ", "assinatura A"), "linha 6: assinatura inválida"},
        {Replace(good, "assinatura ", "assinatura  "), "linha 6: assinatura inválida"},
        {good + std::string(kMaxManifestBytes, '#'), "o manifesto tem mais de 1048576 bytes"},
    };
    // Each message is matched as a prefix (rfind at 0). Line numbers follow WriteManifest's
    // layout: 1 the header, 2 data, 3 chave, 4 and 5 the two arquivo entries, 6 assinatura.
    // Appending kMaxManifestBytes bytes to good always exceeds the limit, whatever good's length.
    // The second ErrorOf runs only when the expectation fails, to show the actual message.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseManifest(c.text); }).rfind(c.message, 0), 0u)
            << c.message << " <- " << ErrorOf([&] { ParseManifest(c.text); });
}

TEST(Manifest, WriterRefusesWhatTheParserWouldRefuse) {
    // Returns the writer's error message, which is empty when WriteManifest accepts its input.
    const auto write = [](const std::string& date, const std::vector<ManifestEntry>& files) {
        return ErrorOf([&] { WriteManifest(date, files, Maker().secretKey); });
    };
    // The date has a blank instead of T and no trailing Z, unlike the form IsReleaseDate accepts.
    EXPECT_EQ(write("2025-01-31 14:05:00", TwoFiles()).rfind("data inválida", 0), 0u);
    // Only the name problem is looked for in the message, so the digests are left
    // value-initialized.
    EXPECT_NE(write("2025-01-31T14:05:00Z", {{"a/b", 1, {}}}).find("tem \"/\""), std::string::npos);
    EXPECT_NE(write("2025-01-31T14:05:00Z", {{"a", 1, {}}, {"a", 2, {}}}).find("duas vezes"),
              std::string::npos);
    EXPECT_TRUE(write("2025-01-31T14:05:00Z", {}).empty()); // an empty folder is a release too
}

TEST(Manifest, ReleaseDates) {
    // Leap days in 2024 and 2000 are accepted, and 1970-01-01 is the earliest date accepted, since
    // 1969-12-31 is refused below.
    for (const char* good : {"1970-01-01T00:00:00Z", "2024-02-29T23:59:59Z", "2000-02-29T12:00:00Z"})
        EXPECT_TRUE(IsReleaseDate(good)) << good;
    // Refused: leap days in 2023 and in 1900 (divisible by 100 but not by 400), month 13 or 0,
    // April 31, minute or second 60, a missing Z, a lowercase t, a sign in the year and a trailing
    // blank.
    for (const char* bad :
         {"", "2023-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2025-13-01T00:00:00Z", "2025-00-01T00:00:00Z",
          "2025-04-31T00:00:00Z", "2025-01-01T00:60:00Z", "2025-01-01T00:00:60Z", "2025-01-01T00:00:00",
          "2025-01-01t00:00:00Z", "1969-12-31T23:59:59Z", "+025-01-01T00:00:00Z", "2025-01-01T00:00:00Z "})
        EXPECT_FALSE(IsReleaseDate(bad)) << bad;
    // Whatever time the clock gives must come out in the accepted form.
    EXPECT_TRUE(IsReleaseDate(ReleaseDateNow())) << ReleaseDateNow();
}

TEST(Verification, TrustedKeysAndFiles) {
    const Manifest manifest =
        ParseManifest(WriteManifest("2025-01-31T14:05:00Z", TwoFiles(), Maker().secretKey));
    const KeyPair other = MakeKeyPair();
    // CheckSignature raises SigningError on refusal, so an empty ErrorOf result means the manifest
    // was accepted.
    EXPECT_EQ(ErrorOf([&] { CheckSignature(manifest, {Maker().publicKey}); }), "");
    EXPECT_EQ(ErrorOf([&] {
                  // The matching key placed second in the trusted list is still accepted.
                  CheckSignature(manifest, {other.publicKey, Maker().publicKey});
              }),
              ""); // a second key
    EXPECT_EQ(ErrorOf([&] {
                  CheckSignature(manifest, {other.publicKey});
              }).rfind("foi assinado com uma chave que não é", 0),
              0u);
    // An empty trusted list is refused with the same message start as an untrusted key.
    EXPECT_EQ(ErrorOf([&] { CheckSignature(manifest, {}); }).rfind("foi assinado com uma chave", 0), 0u);
    Manifest altered = manifest;
    altered.files[0].size = 6; // the signed text stays: what is checked is the text as signed
    // Once signedText is edited too, CheckSignature refuses with a mismatch rather than with an
    // untrusted-key message.
    altered.signedText = Replace(altered.signedText, "arquivo 5", "arquivo 6");
    EXPECT_EQ(
        ErrorOf([&] { CheckSignature(altered, {Maker().publicKey}); }).rfind("a assinatura não confere", 0),
        0u);

    struct Case {
        std::string name;
        FileDigest digest;
        std::string problem;
    } cases[] = {
        {"Lumbrano.rar", {5, Sha256Of("12345")}, ""},
        {"Lumbrano.rar",
         {5, Sha256Of("12346")},
         "o conteúdo (SHA-256) não confere com o manifesto assinado."},
        {"Lumbrano.rar", {6, Sha256Of("123456")}, "tem 6 bytes; o manifesto assinado diz 5."},
        {"outro.dll", {0, Sha256Of("")}, "não consta no manifesto assinado."},
        {"notas fiscais.dll", {0, Sha256Of("")}, ""},
    };
    // FileProblem returns an empty string for a file that matches its entry, and otherwise a
    // CP1252 sentence. The cases are a match, the right size with the wrong digest, a different
    // size, a name missing from the manifest, and the empty file with a blank in its name.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8FromCp1252(FileProblem(manifest, c.name, c.digest)), c.problem) << c.name;
}

TEST(KeyText, KeysRoundTripAndWrongKeysAreNamed) {
    const KeyPair& pair = Maker();
    // Thirty-two bytes become 44 base64 characters; the secret text, at 88 characters, carries 64
    // bytes.
    EXPECT_EQ(PublicKeyText(pair.publicKey).size(), 44u);
    EXPECT_EQ(SecretKeyText(pair.secretKey).size(), 88u);
    // Surrounding blanks and a trailing CR are tolerated.
    EXPECT_EQ(ParsePublicKey(" " + PublicKeyText(pair.publicKey) + "\r"), pair.publicKey);
    EXPECT_EQ(ParseSecretKey(SecretKeyText(pair.secretKey)), pair.secretKey);
    EXPECT_EQ(PublicKeyOf(pair.secretKey), pair.publicKey);

    // "...X=": 32 bytes leave two bits of X unused, which canonical text keeps zero.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string nonCanonical = PublicKeyText(pair.publicKey);
    // Index 42 is the last character before the '='; XOR 1 on its alphabet index flips only the
    // lowest unused bit, so the decoded bytes stay the same while the text stops being canonical.
    nonCanonical[42] = alphabet[alphabet.find(nonCanonical[42]) ^ 1];
    SecretKey mismatched = pair.secretKey;
    mismatched[40] ^= 1; // the public half no longer belongs to the seed
    struct Case {
        std::string message, expected;
    } cases[] = {
        {ErrorOf([&] { ParsePublicKey(SecretKeyText(pair.secretKey)); }), "Isto é uma chave secreta"},
        {ErrorOf([&] { ParsePublicKey(PublicKeyText(pair.publicKey).substr(1)); }),
         "Uma chave pública tem 44 caracteres (base64); esta tem 43."},
        {ErrorOf([&] { ParsePublicKey("!" + PublicKeyText(pair.publicKey).substr(1)); }),
         "A chave pública não é base64"},
        {ErrorOf([&] { ParsePublicKey(nonCanonical); }), "A chave pública não é base64"},
        {ErrorOf([&] { ParseSecretKey(PublicKeyText(pair.publicKey)); }), "Isto é uma chave pública"},
        {ErrorOf([&] { ParseSecretKey(SecretKeyText(mismatched)); }), "A chave secreta está corrompida"},
    };
    // Prefix match, as in the manifest cases.
    for (const Case& c : cases)
        EXPECT_EQ(c.message.rfind(c.expected, 0), 0u) << c.expected << " <- " << c.message;
}

TEST(KeyText, KeyFiles) {
    const KeyPair first = MakeKeyPair(), second = MakeKeyPair();
    // What keygen writes reads back.
    EXPECT_EQ(ParsePublicKeyFile(PublicKeyFileText(first.publicKey)),
              std::vector<PublicKey>{first.publicKey});
    EXPECT_EQ(ParseSecretKeyFile(SecretKeyFileText(first.secretKey)), first.secretKey);
    // A shop's file changing keys: comments, blank lines, LF or CR LF, two keys in file order.
    const std::string shop = "# old key\n" + PublicKeyText(first.publicKey) + "\r\n\r\n  # new key\n" +
                             PublicKeyText(second.publicKey);
    // Keys come back in file order, and comment lines are skipped even after leading blanks.
    EXPECT_EQ(ParsePublicKeyFile(shop), (std::vector<PublicKey>{first.publicKey, second.publicKey}));
    EXPECT_TRUE(ParsePublicKeyFile("# nothing yet\n\n").empty());
    EXPECT_EQ(ErrorOf([&] {
                  ParsePublicKeyFile(shop + "\nchave errada\n");
              }).rfind("linha 6: Uma chave pública", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] {
                  // A file holding only comments has no key line and is refused.
                  ParseSecretKeyFile("# empty\n");
              }).rfind("Um arquivo de chave secreta tem exatamente", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] {
                  ParseSecretKeyFile(SecretKeyText(first.secretKey) + "\n" + SecretKeyText(second.secretKey));
              }).rfind("Um arquivo de chave secreta tem exatamente uma linha de chave; este tem 2.", 0),
              0u);
}

TEST(FileDigest, KnownDigestsAndFilesLargerThanOneBlock) {
    // The hashing itself is checked against a fixed digest before the file tests rely on Sha256Of.
    EXPECT_EQ(Sha256Text(Sha256Of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    test::TempDir dir;
    const FileDigest empty = DigestOfFile(dir.Write("empty", ""));
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(Sha256Text(empty.sha256), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The contents hold zero bytes and a pattern from i*7 + i/251, so Write must keep the full
    // size, and a block that is skipped or read twice changes the digest.
    std::string big(700001, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 251);
    const FileDigest digest = DigestOfFile(dir.Write("big", big));
    EXPECT_EQ(digest.size, big.size());
    EXPECT_EQ(digest.sha256, Sha256Of(big));
    // The error for an unreadable file names its path.
    EXPECT_NE(ErrorOf([&] { DigestOfFile(dir.File("missing")); }).find("missing"), std::string::npos);

    EXPECT_EQ(ParseSha256(Sha256Text(digest.sha256)), digest.sha256);
    std::string upper = Sha256Text(digest.sha256);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Upper-case hex parses to the same digest.
    EXPECT_EQ(ParseSha256(upper), digest.sha256);
    // One extra digit makes 65 characters, which is refused.
    EXPECT_FALSE(ParseSha256(upper + "0"));
}
