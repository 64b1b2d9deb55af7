#pragma once

#include <QColor>

#include "core/Colors.h"

namespace vadoveru::platform {

// Resolves a colour value; system colours are read from the application palette at each call.
QColor ToQColor(TColor color);

} // namespace vadoveru::platform
