/*
 * Parses and draws captions with inline bold, italic, underline and colour tags, one line at a
 * time. DrawMarkedUpCaption splits the caption at line breaks and places each line by layout. For
 * right or centred alignment it calls DrawMarkedUpLine once to measure and then again to draw.
 * DrawMarkedUpLine gathers plain characters into a run and draws that run in the current canvas
 * font whenever a tag changes the style or colour. It then puts the font back, so the canvas font
 * is the state shared between calls. Tag colours come from ColorFromTagName and are tinted by
 * LightenColor or DarkenColor according to the tag mode.
 */
#include "components/MarkedUpCaption.h"

#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "components/TextLayout.h"
#include "platform/QtText.h"

namespace vadoveru::components {
namespace {

// Lowers only ASCII; bytes outside A..Z, including Windows-1252 letters, are compared as they are.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Callers keep at below text.size(), so the subtraction is the number of characters left.
bool StartsWithText(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && SameText(text.substr(at, prefix.size()), prefix);
}

// Scales one channel, so Tint(200, 10) is 20; Tint(25, 50) is 12.5, which rounds half to even to
// 12.
int Tint(int v, int percent) {
    return RoundHalfEven(v * percent / 100.0);
}

// CR, LF and CR LF each end a line. A break at the very end adds no empty line, while two breaks
// in a row give an empty line between them.
std::vector<std::string_view> Lines(std::string_view caption) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '\r' && caption[i] != '\n')
            continue;
        lines.push_back(caption.substr(start, i - start));
        if (caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < caption.size())
        lines.push_back(caption.substr(start));
    return lines;
}

struct StyleTag {
    std::string_view Text;
    TFontStyle Style;
    bool On;
};

// Matched in this order as case-insensitive prefixes, so "<B>" also switches bold on.
constexpr std::array<StyleTag, 6> kStyleTags{{
    {"<b>", fsBold, true},
    {"</b>", fsBold, false},
    {"<i>", fsItalic, true},
    {"</i>", fsItalic, false},
    {"<u>", fsUnderline, true},
    {"</u>", fsUnderline, false},
}};

const std::array<std::pair<std::string_view, TColor>, 22> kColorNames{{
    {"Black", clBlack},       {"Maroon", clMaroon},
    {"Green", clGreen},       {"Olive", clOlive},
    {"Navy", clNavy},         {"Purple", clPurple},
    {"Teal", clTeal},         {"Gray", clGray},
    {"Silver", clSilver},     {"Red", clRed},
    {"Lime", clLime},         {"Yellow", clYellow},
    {"Blue", clBlue},         {"Fuchsia", clFuchsia},
    {"Aqua", clAqua},         {"White", clWhite},
    {"Window", clWindow},     {"WindowText", clWindowText},
    {"BtnFace", clBtnFace},   {"BtnShadow", clBtnShadow},
    {"GrayText", clGrayText}, {"BtnHighlight", clBtnHighlight},
}};

} // namespace

TColor DarkenColor(TColor color, int percent) {
    return RGB(Tint(GetRValue(color), percent), Tint(GetGValue(color), percent),
               Tint(GetBValue(color), percent));
}

// Moves each channel toward 255 by scaling it by percent and then adding 255 scaled by the
// remainder. With 10 percent the lift is 229.5, rounded to 230, so 200 becomes 20 + 230 = 250, and
// 255 becomes 26 + 230 = 256, which is clamped to 255.
TColor LightenColor(TColor color, int percent) {
    const int lift = RoundHalfEven(255 - 255.0 * percent / 100.0);
    auto channel = [&](int v) { return std::min(255, Tint(v, percent) + lift); };
    return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

// A leading "$" takes one to eight hex digits as the stored value, so "$FF" is red and "$FF0000"
// is blue. An empty name, a lone "$", a non-hex digit or nine digits give nothing. Other names
// match the table in any letter case.
std::optional<TColor> ColorFromTagName(std::string_view name) {
    if (name.empty() || name.front() == '$') {
        const std::string_view digits = name.empty() ? name : name.substr(1);
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        TColor value = 0;
        for (char c : digits) {
            const char l = Lower(c);
            int digit = 0;
            if (l >= '0' && l <= '9')
                digit = l - '0';
            else if (l >= 'a' && l <= 'f')
                digit = l - 'a' + 10;
            else
                return std::nullopt;
            value = value << 4 | static_cast<TColor>(digit);
        }
        return value;
    }
    for (const auto& [known, color] : kColorNames)
        if (SameText(name, known))
            return color;
    return std::nullopt;
}

int DrawMarkedUpLine(TCaptionCanvas& canvas, const TRect& l, std::string_view line, TTagMode mode,
                     bool measureOnly) {
    // Saved so that the font comes back unchanged however the line's tags leave it.
    const TFontStyles style = canvas.Font.Style;
    const TColor base = canvas.Font.Color;
    // The label's brush is clear, so filling the line's rectangle shows nothing and is left out.
    int x = l.Left + 2;
    const int y = l.Top;
    std::string run;
    // Draws the pending run at x unless measuring, then advances x by its width. Each run
    // therefore uses the style and colour in force before the tag that ended it.
    auto flush = [&] {
        if (run.empty())
            return;
        const QString text = ToQString(run);
        if (!measureOnly && canvas.Painter)
            TextOut(*canvas.Painter, canvas.Font, x, y, text);
        x += TextWidth(canvas.Font.ToQFont(), text);
        run.clear();
    };
    std::size_t i = 0;
    while (i < line.size()) {
        // Looked up before the '<' check, but used only in the style-tag branch below.
        const auto styleTag = std::find_if(kStyleTags.begin(), kStyleTags.end(), [&](const StyleTag& t) {
            return StartsWithText(line, i, t.Text);
        });
        if (line[i] != '<') {
            run += line[i++];
        } else if (StartsWithText(line, i, "<c:")) {
            flush();
            // Without a closing '>' the rest of the line is taken as the colour name and consumed.
            const std::size_t close = line.find('>', i + 3);
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            // A name that gives no colour leaves the current colour in force, but the tag is still
            // swallowed.
            if (const auto color = ColorFromTagName(line.substr(i + 3, end - i - 3))) {
                canvas.Font.Color = mode == TTagMode::Lighten  ? LightenColor(*color, 10)
                                    : mode == TTagMode::Darken ? DarkenColor(*color, 10)
                                                               : *color;
            }
            i = std::min(end + 1, line.size());
        } else if (StartsWithText(line, i, "</c>")) {
            flush();
            canvas.Font.Color = base;
            i += 4;
        } else if (styleTag != kStyleTags.end()) {
            flush();
            if (styleTag->On)
                canvas.Font.Style |= styleTag->Style;
            else
                canvas.Font.Style &= ~static_cast<TFontStyles>(styleTag->Style);
            i += styleTag->Text.size();
        } else {
            run += line[i++]; // a "<" that opens no tag is text
        }
    }
    flush();
    canvas.Font.Style = style;
    canvas.Font.Color = base;
    // x began at Left + 2, so this is the text width plus 4.
    return x - l.Left + 2;
}

void DrawMarkedUpCaption(TCaptionCanvas& canvas, const TRect& r, TColor baseColor, TTagMode mode,
                         std::string_view caption, TAlignment alignment, TTextLayout layout) {
    canvas.Font.Color = baseColor;
    // Every line uses this one height from the base style; bold or italic switched on by tags does
    // not change it.
    const int lh = QFontMetrics(canvas.Font.ToQFont()).height();
    const std::vector<std::string_view> lines = Lines(caption);
    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i) {
        TRect l = r;
        // Centred example: with r 100 high, two lines and lh 20, the lines start 30 and 50 below
        // r's top. With the bottom layout, the last line ends at r's bottom.
        if (layout == tlCenter)
            l.Top = r.Top + (r.Bottom - r.Top - n * lh) / 2 + i * lh;
        else if (layout == tlBottom)
            l.Top = r.Bottom - (n - i) * lh;
        else
            l.Top = r.Top + i * lh;
        // The measured width includes 2 pixels on each side, so right-aligned text ends 2 pixels
        // inside r's right edge.
        if (alignment == taRightJustify) {
            l.Left = r.Right - DrawMarkedUpLine(canvas, l, lines[i], mode, true);
        } else if (alignment == taCenter) {
            const int w = DrawMarkedUpLine(canvas, l, lines[i], mode, true);
            l.Left += (r.Right - r.Left - w) / 2;
        }
        DrawMarkedUpLine(canvas, l, lines[i], mode, false);
    }
}

} // namespace vadoveru::components
