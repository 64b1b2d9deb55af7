#pragma once

// The error classes of the FTP client. The socket-level ones come from the socket layer.

#include <string>

#include "core/Exception.h"
#include "platform/Socket.h"

namespace vadoveru::ftp {

using platform::EIdAcceptTimeout;
using platform::EIdConnClosedGracefully;
using platform::EIdConnectTimeout;
using platform::EIdNotConnected;
using platform::EIdReadTimeout;
using platform::EIdSocketError;

class EIdAlreadyConnected : public Exception {
public:
    EIdAlreadyConnected() : Exception("Already connected.") {}
};

class EIdReadLnMaxLineLengthExceeded : public Exception {
public:
    EIdReadLnMaxLineLengthExceeded() : Exception("Max line length exceeded.") {}
};

// A reply whose code the command does not allow; the message is the reply's text lines.
class EIdProtocolReplyError : public Exception {
public:
    EIdProtocolReplyError(int code, const std::string& message) : Exception(message), code_(code) {}
    int ReplyErrorCode() const { return code_; }

private:
    int code_;
};

class EIdFTPFileAlreadyExists : public Exception {
public:
    EIdFTPFileAlreadyExists() : Exception("Destination file already exists.") {}
};

class EIdInvalidFTPListingFormat : public Exception {
public:
    EIdInvalidFTPListingFormat() : Exception("Unknown FTP listing format") {}
};

// A text that should have been a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace vadoveru::ftp
