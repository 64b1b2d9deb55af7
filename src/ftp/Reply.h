#pragma once

// Replies on the control connection: reading one reply from its lines and checking its code.

#include <functional>
#include <string>
#include <vector>

namespace vadoveru::ftp {

class TIdRFCReply {
public:
    int NumericCode = 0;           // 0 when the code is not a number
    std::string TextCode;          // the code as the server wrote it
    std::vector<std::string> Text; // every kept line without its first four characters
};

using ReplyCodes = std::vector<int>;

// Reads one reply, taking raw lines from nextLine. Lines are trimmed and empty ones skipped. A first
// line whose 4th character is "-" opens a multi-line reply that runs up to a line shorter than four
// characters or beginning with the code and a blank (ignoring case).
TIdRFCReply ReadReplyLines(const std::function<std::string()>& nextLine);

// Raises EIdProtocolReplyError when allowed is not empty and does not hold the reply's code.
// Its message is the reply's text lines, each followed by CR LF.
void CheckReply(const TIdRFCReply& reply, const ReplyCodes& allowed);

// The size a reply to SIZE gives: with code 213, the number after the first blank of its text
// lines joined; -1 for any other code or when that is not a number.
int SizeFromReply(const TIdRFCReply& reply);

} // namespace vadoveru::ftp
