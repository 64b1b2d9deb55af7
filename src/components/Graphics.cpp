/*
 * Converts the component font and pen style to their Qt counterparts and provides the half-to-even
 * rounding the drawing code uses.
 */
#include "components/Graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/QtText.h"

namespace vadoveru::components {

QFont TFont::ToQFont() const {
    QFont font(ToQString(Name));
    // A height below 1 becomes 1, since a pixel size must be positive.
    font.setPixelSize(std::max(1, Height));
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    font.setUnderline((Style & fsUnderline) != 0);
    font.setStrikeOut((Style & fsStrikeOut) != 0);
    return font;
}

Qt::PenStyle ToQtPenStyle(TPenStyle style) {
    switch (style) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    case psSolid:
    // psInsideFrame has no Qt counterpart and is drawn as a solid line.
    case psInsideFrame:
        break;
    }
    return Qt::SolidLine;
}

int RoundHalfEven(double x) {
    const double down = std::floor(x);
    const double rest = x - down;
    // Examples: 2.5 rounds to 2, and 3.5 rounds to 4. For -0.5, down is -1 and odd, so it rounds
    // up to 0.
    const bool up = rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0.0);
    return static_cast<int>(up ? down + 1.0 : down);
}

} // namespace vadoveru::components
