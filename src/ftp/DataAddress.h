#pragma once

// The address of a data connection as the PASV reply gives it and as the PORT command sends it.

#include <string>
#include <string_view>

namespace vadoveru::ftp {

struct DataAddress {
    std::string address; // dotted, as the server wrote it
    int port = 0;
};

// Reads "h1,h2,h3,h4,p1,p2" from between the first "(" and ")" of the reply line, or, without
// parentheses, from after its last blank. A field that is not a number raises EConvertError.
DataAddress ParsePasvReply(std::string_view line);

// "PORT h1,h2,h3,h4,p1,p2" for a dotted address and a port.
std::string PortCommand(const std::string& address, int port);

} // namespace vadoveru::ftp
