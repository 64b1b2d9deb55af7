/*
 * Reads and writes signed release manifests: a header line, a "data" line, a "chave" line, any
 * number of "arquivo size sha256 name" lines, then an "assinatura" line. ParseManifest walks the
 * lines as a state machine, checking each one against the line it expects, and rejects control
 * characters, duplicate names and any text after the signature. It joins every line before the
 * signature with "\n" as signedText, which SignatureValid checks against the manifest's own key.
 * WriteManifest signs the same lines in "\n" form and writes them with "\r\n", which ParseManifest
 * strips, so a written manifest gives back the text that was signed.
 */
#include "signing/Manifest.h"

#include <chrono>
#include <cstdio>
#include <unordered_set>

#include "core/Text1252.h"

namespace vadoveru::signing {
namespace {

constexpr std::string_view kHeader = "vadoveru-manifesto 1";
constexpr std::string_view kHeaderWord = "vadoveru-manifesto ";
constexpr std::size_t kMaxNameBytes = 1000;

// The message has the form "linha N: why", where N is the one-based line number.
[[noreturn]] void Fail(int line, const std::string& why) {
    throw SigningError("linha " + std::to_string(line) + ": " + why);
}

// "word value": the value when the line starts with the word and a blank; nothing otherwise.
std::optional<std::string_view> After(std::string_view line, std::string_view word) {
    // The line must be longer than the word, so "data" alone fails while "data " gives an empty
    // value; After("chave abc", "chave") gives "abc".
    if (line.size() <= word.size() || line.substr(0, word.size()) != word || line[word.size()] != ' ')
        return std::nullopt;
    return line.substr(word.size() + 1);
}

// A size in bytes: decimal digits, no sign, no leading zero, within 64 bits.
std::optional<std::uint64_t> ParseSize(std::string_view text) {
    // Twenty digits is the most a 64-bit value has; a leading zero is allowed only for "0" itself.
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Checking before multiplying keeps the value from wrapping: 18446744073709551615 is
        // accepted, one more is rejected.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

ManifestEntry ParseEntry(int number, std::string_view rest) {
    // Only the first two blanks split the line, so a name may hold spaces: "12 <hex> a b.txt"
    // gives size 12 and name "a b.txt".
    const std::size_t blank1 = rest.find(' ');
    const std::size_t blank2 = blank1 == std::string_view::npos ? blank1 : rest.find(' ', blank1 + 1);
    if (blank2 == std::string_view::npos)
        Fail(number, W("uma linha \"arquivo\" tem tamanho, SHA-256 e nome, separados por um espaço."));
    ManifestEntry entry;
    const auto size = ParseSize(rest.substr(0, blank1));
    if (!size)
        Fail(number, W("tamanho inválido (um número inteiro de bytes)."));
    entry.size = *size;
    const auto digest = ParseSha256(rest.substr(blank1 + 1, blank2 - blank1 - 1));
    if (!digest)
        Fail(number, W("SHA-256 inválido (64 dígitos hexadecimais)."));
    entry.sha256 = *digest;
    entry.name = std::string(rest.substr(blank2 + 1));
    if (const std::string problem = ManifestNameProblem(entry.name); !problem.empty())
        Fail(number, problem);
    return entry;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: years divisible by 100 are leap years only when divisible by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

const ManifestEntry* Manifest::Find(std::string_view name) const {
    // First match wins; names in a parsed or written manifest are unique.
    for (const ManifestEntry& entry : files)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

bool IsReleaseDate(std::string_view text) {
    static constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kForm.size())
        return false;
    for (std::size_t i = 0; i < kForm.size(); ++i)
        if (kForm[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != kForm[i])
            return false;
    auto number = [&](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // Ranges are checked per field: February 30, hour 24 and second 60 are all rejected, as is any
    // year before 1970.
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           number(11, 2) <= 23 && number(14, 2) <= 59 && number(17, 2) <= 59;
}

std::string ReleaseDateNow() {
    using namespace std::chrono;
    // Cut to whole seconds of UTC from the system clock, giving text in the form IsReleaseDate
    // accepts.
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string ManifestNameProblem(std::string_view name) {
    if (name.empty())
        return W("nome de arquivo vazio.");
    if (name.size() > kMaxNameBytes)
        return W("nome de arquivo com mais de 1000 caracteres.");
    if (name == "." || name == "..")
        return W("\".\" e \"..\" não são nomes de arquivo.");
    // Any byte below 0x20 or 0x7f fails; bytes from 0x80 up are allowed.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return W("nome de arquivo com caractere de controle.");
        if (c == '/' || c == '\\' || c == ':')
            return W("o nome de arquivo \"") + std::string(name) + W("\" tem \"/\", \"\\\" ou \":\".");
    }
    if (name.front() == ' ' || name.back() == ' ')
        return W("o nome de arquivo \"") + std::string(name) + W("\" começa ou termina com espaço.");
    return "";
}

Manifest ParseManifest(std::string_view text) {
    // The size is checked before any line is read.
    if (text.size() > kMaxManifestBytes)
        throw SigningError(W("o manifesto tem mais de ") + std::to_string(kMaxManifestBytes) + " bytes.");
    enum class Expect { Header, Date, Key, FileOrSignature, End } expect = Expect::Header;
    Manifest manifest;
    std::unordered_set<std::string_view> names;
    int number = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t end = text.find('\n', position);
        // With no further newline the line runs to the end of the text.
        std::string_view line = text.substr(position, end == std::string_view::npos ? end : end - position);
        position = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        // Only one trailing carriage return is removed, so CRLF and LF files both parse and
        // signedText always holds "\n" ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Any line after the signature fails, even a blank one; a final line end after the
        // signature starts no new line, because the loop stops at the end of the text.
        if (expect == Expect::End)
            Fail(number, W("há texto depois da assinatura."));
        // The control check comes after the carriage return is removed, so a tab inside a line is
        // rejected.
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                Fail(number, W("caractere de controle no meio da linha."));

        switch (expect) {
        case Expect::Header:
            if (line == kHeader)
                expect = Expect::Date;
            else if (line.substr(0, kHeaderWord.size()) == kHeaderWord)
                Fail(number,
                     W("versão de manifesto não suportada (esperada: \"") + std::string(kHeader) + "\").");
            else
                Fail(number, W("não é um manifesto do vadoveru (a primeira linha deve ser \"") +
                                 std::string(kHeader) + "\").");
            break;
        case Expect::Date: {
            const auto date = After(line, "data");
            if (!date || !IsReleaseDate(*date))
                Fail(number, W("esperada a data da liberação, \"data AAAA-MM-DDTHH:MM:SSZ\" (UTC)."));
            manifest.date = std::string(*date);
            expect = Expect::Key;
            break;
        }
        case Expect::Key: {
            const auto key = After(line, "chave");
            if (!key)
                Fail(number, W("esperada a chave pública de quem assinou, \"chave ...\"."));
            try {
                manifest.key = ParsePublicKey(*key);
            } catch (const SigningError& error) {
                Fail(number, error.what());
            }
            expect = Expect::FileOrSignature;
            break;
        }
        case Expect::FileOrSignature:
            if (const auto rest = After(line, "arquivo")) {
                manifest.files.push_back(ParseEntry(number, *rest));
                // The name is the line's tail: a view of the text itself, alive while it is read.
                if (!names.insert(rest->substr(rest->size() - manifest.files.back().name.size())).second)
                    Fail(number,
                         W("o arquivo \"") + manifest.files.back().name + W("\" aparece duas vezes."));
            } else if (const auto signature = After(line, "assinatura")) {
                const auto bytes = DecodeBase64(*signature, manifest.signature.size());
                if (!bytes)
                    Fail(number, W("assinatura inválida (88 caracteres de base64)."));
                std::copy(bytes->begin(), bytes->end(), manifest.signature.begin());
                expect = Expect::End;
            } else {
                Fail(number, W("esperada uma linha \"arquivo\" ou a linha \"assinatura\"."));
            }
            break;
        case Expect::End:
            break;
        }
        if (expect != Expect::End) {
            // The header through the last "arquivo" line go into the signed text; the signature
            // line does not.
            manifest.signedText.append(line);
            manifest.signedText += '\n';
        }
    }
    if (expect != Expect::End)
        throw SigningError(number == 0 ? W("o manifesto está vazio.")
                                       : W("o manifesto termina antes da linha \"assinatura\"."));
    return manifest;
}

bool SignatureValid(const Manifest& manifest) {
    return Verify(manifest.signedText, manifest.signature, manifest.key);
}

std::string WriteManifest(const std::string& date, const std::vector<ManifestEntry>& files,
                          const SecretKey& secretKey) {
    if (!IsReleaseDate(date))
        throw SigningError(W("data inválida \"") + date + W("\": use AAAA-MM-DDTHH:MM:SSZ (UTC)."));
    std::vector<std::string> lines{std::string(kHeader), "data " + date,
                                   "chave " + PublicKeyText(PublicKeyOf(secretKey))};
    std::unordered_set<std::string_view> names;
    for (const ManifestEntry& entry : files) {
        if (const std::string problem = ManifestNameProblem(entry.name); !problem.empty())
            throw SigningError(problem);
        // The set holds views of the names in `files`, which stays alive for the whole loop.
        if (!names.insert(entry.name).second)
            throw SigningError(W("o arquivo \"") + entry.name + W("\" aparece duas vezes."));
        lines.push_back("arquivo " + std::to_string(entry.size) + " " + Sha256Text(entry.sha256) + " " +
                        entry.name);
    }
    std::string signedText, text;
    for (const std::string& line : lines) {
        signedText += line + "\n";
        text += line + "\r\n";
    }
    // The signature covers the "\n" form; the written text uses "\r\n", which the parser strips
    // back off.
    const Signature signature = Sign(signedText, secretKey);
    return text + "assinatura " + EncodeBase64(signature.data(), signature.size()) + "\r\n";
}

} // namespace vadoveru::signing
