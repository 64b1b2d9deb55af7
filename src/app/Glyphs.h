#pragma once

#include <QIcon>

namespace vadoveru::app {

// The small pictures of the screens' buttons, drawn by the program itself.
QIcon ContinueGlyph(); // green arrow
QIcon ExitGlyph();     // red cross
QIcon WarningGlyph();  // 22 x 22 yellow warning sign

} // namespace vadoveru::app
