#include "db/IBError.h"

#include "db/IBLibrary.h"

namespace vadoveru::db {

std::string StatusMessage(const ISC_STATUS* status) {
    std::string message;
    const ISC_STATUS* cursor = status;
    char line[1024];
    while (IBClient().interpret(line, sizeof line, &cursor) > 0) {
        if (!message.empty())
            message += "\r\n";
        message += line;
    }
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    return message;
}

void CheckStatus(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0)
        throw EIBError(StatusMessage(status), static_cast<long>(status[1]));
}

} // namespace vadoveru::db
