#pragma once

#include <QFont>
#include <QRect>
#include <Qt>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Colors.h"

class QObject;

namespace vadoveru::components {

// A rectangle as the drawing routines take it: Right and Bottom are the first coordinates outside.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    TRect Moved(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRect&) const = default;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned; // a set of TFontStyle bits

// A font as the components keep it: typeface, character height in pixels, style and colour.
struct TFont {
    std::string Name = "MS Sans Serif"; // Windows-1252
    int Height = 11;
    TFontStyles Style = 0;
    TColor Color = clWindowText;

    QFont ToQFont() const;
    bool operator==(const TFont&) const = default;
};

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

Qt::PenStyle ToQtPenStyle(TPenStyle style);

// x rounded to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double x);

using TNotifyEvent = std::function<void(QObject* Sender)>;

} // namespace vadoveru::components
