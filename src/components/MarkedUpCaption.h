#pragma once

#include <optional>
#include <string_view>

#include "components/Graphics.h"

class QPainter;

namespace vadoveru::components {

// How a colour named in a tag is tinted: as named (the text itself), lightened or darkened (the
// shifted copies of a three-dimensional caption).
enum class TTagMode { Exact, Lighten, Darken };

// Where a caption pass draws: the painter (null while only measuring) and the current font, whose
// colour is the colour the next text comes out in.
struct TCaptionCanvas {
    QPainter* Painter = nullptr;
    TFont Font;
};

// Draws a caption with inline tags, one line per line break, placed in R by alignment and layout.
// Lines are never wrapped or shortened. The tags, in any letter case, last to the end of their line:
// <b> </b> <i> </i> <u> </u> switch bold, italic and underline; <c:name> sets a colour ("$" and
// BBGGRR in hexadecimal, or a colour name without its "cl"), </c> returns to the base colour.
void DrawMarkedUpCaption(TCaptionCanvas& canvas, const TRect& r, TColor baseColor, TTagMode mode,
                         std::string_view caption, TAlignment alignment, TTextLayout layout);

// Draws one line from the rectangle's left + 2 and its top (or, measuring, draws nothing) and returns
// its width: the text's width plus 2 pixels of room on each side. The canvas font comes back with its
// style and colour as they were.
int DrawMarkedUpLine(TCaptionCanvas& canvas, const TRect& l, std::string_view line, TTagMode mode,
                     bool measureOnly);

// Each of red, green and blue tinted by percent, rounded half to even. A system colour is tinted by
// the bytes of its stored value.
TColor LightenColor(TColor color, int percent);
TColor DarkenColor(TColor color, int percent);

// The colour a tag names, or nothing when the name gives none.
std::optional<TColor> ColorFromTagName(std::string_view name);

} // namespace vadoveru::components
