#pragma once

#include <QRect>
#include <QWidget>
#include <string>

#include "core/Colors.h"

namespace vadoveru::app {

// The backdrop and the large warning text that the start-up and error screens share: a gradient
// from beginColor to the button face, and a bold Verdana caption raised with a red copy.
QWidget* MakeGradient(QWidget* parent, TColor beginColor, const QRect& geometry);
QWidget* MakeWarningLabel(QWidget* parent, const std::string& caption, TColor textColor, int pixelHeight,
                          const QRect& geometry);

} // namespace vadoveru::app
