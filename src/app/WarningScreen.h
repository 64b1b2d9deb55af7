#pragma once

#include <QRect>
#include <string>

#include "components/Label3D.h"
#include "components/NetGradient.h"
#include "core/Colors.h"

namespace vadoveru::app {

// The backdrop and the large warning text that the start-up and error screens share: a gradient
// from beginColor to the button face, and a bold Verdana caption raised with a red copy one pixel
// right and down.
components::TNetGradient* MakeGradient(QWidget* parent, TColor beginColor, const QRect& geometry);
components::TmyLabel3D* MakeWarningLabel(QWidget* parent, const std::string& caption, TColor textColor,
                                         int pixelHeight, const QRect& geometry);

} // namespace vadoveru::app
