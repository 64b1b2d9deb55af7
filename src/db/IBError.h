#pragma once

#include <ibase.h>

#include <string>

#include "core/Exception.h"

namespace vadoveru::db {

// A failure reported by the database engine. The message is the engine's lines for the failure, in
// order, joined by CR LF, with one final period removed.
class EIBError : public Exception {
public:
    EIBError(const std::string& message, long ibErrorCode) : Exception(message), ibErrorCode_(ibErrorCode) {}
    long IBErrorCode() const { return ibErrorCode_; }

private:
    long ibErrorCode_;
};

// A failure found on this side of the client library (library missing, object not set up, bad value).
class EIBClientError : public Exception {
public:
    using Exception::Exception;
};

// The message text of an engine status vector, as EIBError carries it.
std::string StatusMessage(const ISC_STATUS* status);

// Raises EIBError when the status vector holds an error.
void CheckStatus(const ISC_STATUS* status);

} // namespace vadoveru::db
