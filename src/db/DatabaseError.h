#pragma once

#include "core/Exception.h"

namespace vadoveru::bde {

// Every failure of the alias layer and its SQL drivers: the message is the driver's own text where
// the driver reports one.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

} // namespace vadoveru::bde
