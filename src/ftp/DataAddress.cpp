#include "ftp/DataAddress.h"

#include <algorithm>
#include <vector>

#include "ftp/Strings.h"

namespace vadoveru::ftp {

DataAddress ParsePasvReply(std::string_view line) {
    const std::string text = Trim(line);
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')');
    std::string fields;
    if (open != std::string::npos && close != std::string::npos)
        fields = close > open ? text.substr(open + 1, close - open - 1) : std::string();
    else
        fields = text.substr(text.find_last_of(' ') + 1); // npos + 1 is 0: the whole line

    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = fields.find(',', start);
        parts.push_back(Trim(std::string_view(fields).substr(start, comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    parts.resize(std::max<std::size_t>(parts.size(), 6));

    // The address fields must be numbers too; the address itself is kept as the server wrote it.
    for (std::size_t i = 0; i < 4; ++i)
        StrToInt(parts[i]);
    DataAddress result;
    result.address = parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
    const long long port = static_cast<long long>(StrToInt(parts[4])) * 256 + StrToInt(parts[5]);
    // A port no socket can have is kept as -1, which the connect refuses.
    result.port = port >= 0 && port <= 65535 ? static_cast<int>(port) : -1;
    return result;
}

std::string PortCommand(const std::string& address, int port) {
    std::string hosts = address;
    std::replace(hosts.begin(), hosts.end(), '.', ',');
    return "PORT " + hosts + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

} // namespace vadoveru::ftp
