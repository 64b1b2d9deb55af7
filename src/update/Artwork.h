#pragma once

#include <QPixmap>
#include <vector>

namespace vadoveru::update {

// Pictures of the update form, drawn by the program: the five 16 x 16 glossy balls of the file
// list (green, green, blue, orange, red), the header icon and the body's background.
std::vector<QPixmap> StateImages();
QPixmap HeaderIcon();
QPixmap BodyBackground(int width, int height);

} // namespace vadoveru::update
