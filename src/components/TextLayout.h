#pragma once

#include <QFont>
#include <QString>
#include <string_view>
#include <vector>

#include "components/Graphics.h"

class QPainter;

namespace vadoveru::components {

// Text drawing flags, with the platform's values.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;

struct TextLine {
    QString Text;               // as drawn: prefix marks removed, ellipsis applied, tabs kept
    int X = 0;                  // left of the line
    int Y = 0;                  // top of the line
    int Width = 0;              // advance of the line, tabs expanded when asked
    std::vector<int> Underline; // indexes into Text of the characters a "&" marks
};

struct TextLayout {
    std::vector<TextLine> Lines;
    int LineHeight = 0;
    int TabWidth = 0; // 0 when tabs are not expanded
    TRect Bounds;     // the measured rectangle: from the given left and top, as wide as the widest
                      // line and as high as all lines
    int Height = 0;   // from the rectangle's top to the bottom of the last line
};

// Places text in a rectangle the way the platform's text drawing does, from font metrics only.
// Lines break at CR, LF and CR LF unless DT_SINGLELINE; DT_WORDBREAK breaks between words (a word
// wider than the rectangle stays whole). The ellipsis flags shorten each line that is too wide.
TextLayout LayoutText(const QFont& font, const QString& text, const TRect& rect, unsigned flags);

// The platform's DrawText: draws text (Windows-1252) in the font's colour, clipped to the rectangle
// unless DT_NOCLIP, and returns the text's height. With DT_CALCRECT it draws nothing and sets the
// rectangle's right and bottom to fit the text. The painter may be null when only measuring.
int DrawText(QPainter* painter, const TFont& font, std::string_view text, TRect& rect, unsigned flags);

// One line of text with its top-left corner at (x, y), in the font's colour, background untouched.
void TextOut(QPainter& painter, const TFont& font, int x, int y, const QString& text);

int TextWidth(const QFont& font, const QString& text);

} // namespace vadoveru::components
