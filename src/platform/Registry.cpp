/*
 * Reads registry values from a text file in the .reg export format. ReadRegistryValue picks the
 * file with RegistryFilePath, or falls back to built-in text when it cannot be opened.
 * ReadRegistryValueFrom looks the value up through Find, which walks LogicalLines, tracks whether
 * the current section is the wanted key, and parses matching entries with ParseValue. The result
 * is then converted by type into a RegistryValue, or an ERegistryException carries a Windows-style
 * code and message. Key and value names are compared after lower-casing.
 */
#include "platform/Registry.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/Text1252.h"

namespace vadoveru::platform {
namespace {

// Codes carried by ERegistryException: the first when the key is absent, the second when the value
// is absent, malformed or of an unsupported type.
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_CANTREAD = 1012;

// Works byte by byte, going through unsigned char so that bytes above 127 never reach tolower as
// negative values.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Gives the root as it appears in section headers; a value outside the enumeration gives an empty
// name.
std::string_view RootName(RootKey root) {
    switch (root) {
    case RootKey::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RootKey::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RootKey::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case RootKey::Users:
        return "HKEY_USERS";
    }
    return "";
}

std::string KeyId(std::string_view root, std::string_view path) {
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return Lower(root) + (path.empty() ? "" : "\\" + Lower(path));
}

// type holds a REG_* constant; bytes is filled for dword and hex forms, text for quoted and
// expand-string values.
struct RawValue {
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> bytes;
    std::string text;
};

// Reads a quoted string starting at s[0] == '"'; advances s past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view& s) {
    // A backslash takes the next character literally, so "a\\b" gives a\b and \" gives a quote.
    // When no closing quote is found, s is left unchanged.
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            out.push_back(s[++i]);
        } else if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        } else {
            out.push_back(s[i]);
        }
    }
    return std::nullopt;
}

// Splits on commas, trims each field and skips empty ones, so 01, ff,,2 gives 01 ff 02. A field
// that is not hex makes stoul throw.
std::vector<std::uint8_t> ParseHexBytes(std::string_view s) {
    std::vector<std::uint8_t> bytes;
    std::string cur;
    auto flush = [&] {
        const std::string_view t = Trim(cur);
        if (!t.empty())
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(t), nullptr, 16)));
        cur.clear();
    };
    for (char c : s) {
        if (c == ',')
            flush();
        else
            cur.push_back(c);
    }
    flush();
    return bytes;
}

// Text that is none of the recognised forms, or a quoted string left unclosed, stays REG_NONE.
RawValue ParseValue(std::string_view data) {
    RawValue v;
    data = Trim(data);
    if (!data.empty() && data.front() == '"') {
        auto text = ReadQuoted(data);
        if (text) {
            v.type = REG_SZ;
            v.text = *text;
        }
        return v;
    }
    const std::string lower = Lower(data);
    // The prefix test runs on the lower-cased copy, so DWORD: is accepted, while the number is
    // taken from the original text.
    if (lower.rfind("dword:", 0) == 0) {
        v.type = REG_DWORD;
        const std::uint32_t n =
            static_cast<std::uint32_t>(std::stoul(std::string(Trim(data.substr(6))), nullptr, 16));
        // Stored least significant byte first: dword:00000102 gives bytes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            v.bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        return v;
    }
    if (lower.rfind("hex:", 0) == 0) {
        v.type = REG_BINARY;
        v.bytes = ParseHexBytes(data.substr(4));
        return v;
    }
    if (lower.rfind("hex(", 0) == 0) {
        const auto close = data.find("):");
        if (close != std::string_view::npos) {
            v.type =
                static_cast<std::uint32_t>(std::stoul(std::string(data.substr(4, close - 4)), nullptr, 16));
            v.bytes = ParseHexBytes(data.substr(close + 2));
            // For an expand-string, one character is taken per byte, stopping at the first zero
            // byte.
            if (v.type == REG_EXPAND_SZ) {
                for (std::uint8_t b : v.bytes) {
                    if (b == 0)
                        break;
                    v.text.push_back(static_cast<char>(b));
                }
            }
        }
    }
    return v;
}

// Logical lines of the file: a hex value whose line ends in a backslash goes on on the next line.
std::vector<std::string> LogicalLines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    std::string line, pending;
    while (std::getline(in, line)) {
        const std::string_view t = Trim(line);
        const bool hexLine = !pending.empty() || Lower(t).find("=hex") != std::string::npos;
        if (hexLine && !t.empty() && t.back() == '\\') {
            pending += std::string(t.substr(0, t.size() - 1));
            continue;
        }
        lines.push_back(pending + std::string(t));
        pending.clear();
    }
    // A continuation still open at the end of the file is kept as a line of its own.
    if (!pending.empty())
        lines.push_back(pending);
    return lines;
}

// keyFound is set once any header matches; value holds the last matching entry.
struct Lookup {
    bool keyFound = false;
    std::optional<RawValue> value;
};

Lookup Find(std::string_view fileText, const std::string& wantedKey, std::string_view valueName) {
    Lookup result;
    bool inKey = false;
    const std::string wantedValue = Lower(valueName);
    for (const std::string& raw : LogicalLines(fileText)) {
        std::string_view line = raw;
        if (line.empty() || line.front() == ';')
            continue;
        // Each header resets inKey, so a key split over several sections is read in all of them,
        // and a later entry replaces an earlier one.
        if (line.front() == '[') {
            const auto close = line.rfind(']');
            std::string_view key =
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
            // The header is split at its first backslash so that it goes through KeyId the same
            // way as the caller's root and path.
            const auto sep = key.find('\\');
            const std::string id =
                KeyId(key.substr(0, sep), sep == std::string_view::npos ? "" : key.substr(sep));
            inKey = id == wantedKey;
            result.keyFound = result.keyFound || inKey;
            continue;
        }
        if (!inKey)
            continue;
        std::string name;
        // @ is the key's default value, with an empty name, so it matches an empty valueName.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (line.front() == '"') {
            auto quoted = ReadQuoted(line);
            if (!quoted)
                continue;
            name = *quoted;
        } else {
            continue;
        }
        line = Trim(line);
        if (line.empty() || line.front() != '=')
            continue;
        if (Lower(name) != wantedValue)
            continue;
        // A matched entry whose number does not parse becomes REG_NONE, so the caller reports it
        // as unreadable rather than absent.
        try {
            result.value = ParseValue(line.substr(1));
        } catch (const std::exception&) { // malformed number: the value cannot be read
            result.value = RawValue{};
        }
    }
    return result;
}

} // namespace

std::string SystemErrorMessage(std::uint32_t code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return "The system cannot find the file specified";
    case 3:
        return "The system cannot find the path specified";
    case 5:
        return "Access is denied";
    case ERROR_CANTREAD:
        return "The configuration registry key could not be read";
    default:
        return "System Error.  Code: " + std::to_string(code);
    }
}

// Tried in this order: VADOVERU_REGISTRY when it is not empty, then XDG_CONFIG_HOME, then
// HOME/.config, and the working folder when HOME is unset.
std::string RegistryFilePath() {
    if (const char* p = std::getenv("VADOVERU_REGISTRY"); p && *p)
        return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/vadoveru/registry.reg";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/vadoveru/registry.reg";
}

// A missing key raises the not-found code. A found key without the value, or with a type other
// than string, dword or binary, raises the cannot-read code. The file's strings are read as UTF-8
// and converted to Windows-1252.
RegistryValue ReadRegistryValueFrom(std::string_view regFileText, RootKey root, std::string_view keyPath,
                                    std::string_view valueName) {
    const Lookup found = Find(regFileText, KeyId(RootName(root), keyPath), valueName);
    if (!found.keyFound)
        throw ERegistryException(ERROR_FILE_NOT_FOUND, SystemErrorMessage(ERROR_FILE_NOT_FOUND));
    if (!found.value)
        throw ERegistryException(ERROR_CANTREAD, SystemErrorMessage(ERROR_CANTREAD));
    const RawValue& v = *found.value;
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return Cp1252FromUtf8(v.text);
    case REG_DWORD:
        if (v.bytes.size() != 4)
            throw ERegistryException(ERROR_CANTREAD, SystemErrorMessage(ERROR_CANTREAD));
        // Put back together least significant byte first: 02 01 00 00 gives 0x102.
        return static_cast<std::uint32_t>(v.bytes[0] | v.bytes[1] << 8 | v.bytes[2] << 16 |
                                          static_cast<std::uint32_t>(v.bytes[3]) << 24);
    case REG_BINARY:
        return v.bytes;
    default:
        throw ERegistryException(ERROR_CANTREAD, SystemErrorMessage(ERROR_CANTREAD));
    }
}

// The file is opened and read in full on each call, with nothing kept between calls.
RegistryValue ReadRegistryValue(RootKey root, std::string_view keyPath, std::string_view valueName) {
    std::ifstream in(RegistryFilePath(), std::ios::binary);
    if (!in) {
        // Used when the file cannot be opened: a registry holding only ProgramFilesDir under
        // HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion.
        static const std::string kDefault = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
                                            "CurrentVersion]\n\"ProgramFilesDir\"=\"/opt\"\n";
        return ReadRegistryValueFrom(kDefault, root, keyPath, valueName);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadRegistryValueFrom(text.str(), root, keyPath, valueName);
}

} // namespace vadoveru::platform
