/*
 * Checks marked-up caption drawing by painting it into one white image and painting the expected
 * pieces into another, then comparing the two pixel for pixel. The expected pieces are drawn with
 * plain TextOut calls at computed positions. Every font is the 20-pixel fixed test font, so widths
 * and line heights are the same on both sides. The cases cover style and colour tags within a
 * line, the width the line drawer returns, measuring without drawing, line placement by alignment
 * and layout, the half-to-even rounding of tints, and how colour names and hex values are read.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <functional>

#include "ImageProbe.h"
#include "components/MarkedUpCaption.h"
#include "components/TextLayout.h"

using namespace vadoveru;
using namespace vadoveru::components;
using test::FixedFont;

namespace {

// The colour every case starts from; a closed colour tag or an unreadable colour name leaves text
// in this colour.
constexpr TColor kBase = RGB(40, 40, 40);

// Using the fixed test font at size 20 everywhere means an expected run and the code under test
// measure with identical metrics.
TFont Font(TFontStyles style = 0, TColor color = kBase) {
    TFont font = FixedFont(20, style);
    font.Color = color;
    return font;
}

// Width of text in the given style, measured the same way the expected pictures advance from one
// run to the next.
int Adv(const QString& text, TFontStyles style = 0) {
    return TextWidth(Font(style).ToQFont(), text);
}

int LineHeight() {
    return QFontMetrics(Font().ToQFont()).height();
}

// Runs a drawing step on a fresh 300 by 120 white image; both the actual and the expected picture
// come from here, so any stray pixel makes the comparison fail.
QImage Paint(const std::function<void(QPainter&)>& draw) {
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// A piece of text as it should come out: its font style and colour.
struct Piece {
    QString text;
    TFontStyles style;
    TColor color;
};

// Draws runs one after the other from (x, y), as the expected picture.
void DrawRuns(QPainter& painter, int x, int y, const std::vector<Piece>& runs) {
    for (const Piece& run : runs) {
        TextOut(painter, Font(run.style, run.color), x, y, run.text);
        // Each run starts where the previous run's width ended, so the expected picture has no gap
        // where the style changes.
        x += Adv(run.text, run.style);
    }
}

} // namespace

TEST(MarkedUpCaption, TagsSwitchStyleAndColourWithinALine) {
    // Without the fixed font every pixel comparison below would differ, so the test stops here
    // instead.
    ASSERT_TRUE(test::FixedFontInstalled());
    struct Case {
        const char* line;
        TTagMode mode;
        std::vector<Piece> runs;
    };
    // Tag names match in any letter case, and an unknown tag such as <x> is drawn as text. In
    // Darken mode blue becomes RGB(0, 0, 26), a tenth of 255 rounded, and in Lighten mode red
    // becomes RGB(255, 230, 230). A hex colour keeps red in its low byte, so $0000FF is red. An
    // unclosed tag hides the rest of the line.
    const Case cases[] = {
        {"x<b>y</b>z", TTagMode::Exact, {{"x", 0, kBase}, {"y", fsBold, kBase}, {"z", 0, kBase}}},
        {"x<B>y</B>z", TTagMode::Exact, {{"x", 0, kBase}, {"y", fsBold, kBase}, {"z", 0, kBase}}},
        {"<I>i</i><u>u</U>", TTagMode::Exact, {{"i", fsItalic, kBase}, {"u", fsUnderline, kBase}}},
        {"a<x>b", TTagMode::Exact, {{"a<x>b", 0, kBase}}},
        {"<c:Blue>ab</c>cd", TTagMode::Exact, {{"ab", 0, clBlue}, {"cd", 0, kBase}}},
        {"<c:Blue>ab</c>cd", TTagMode::Darken, {{"ab", 0, RGB(0, 0, 26)}, {"cd", 0, kBase}}},
        {"a<c:red>b", TTagMode::Lighten, {{"a", 0, kBase}, {"b", 0, RGB(255, 230, 230)}}},
        {"<c:$0000FF>r", TTagMode::Exact, {{"r", 0, clRed}}},
        {"<c:nocolour>n", TTagMode::Exact, {{"n", 0, kBase}}},
        {"a<c:Red", TTagMode::Exact, {{"a", 0, kBase}}},
    };
    for (const Case& c : cases) {
        int width = 0;
        // The painter is set inside the drawing callback because the image and its QPainter exist
        // only there.
        TCaptionCanvas canvas{nullptr, Font()};
        const QImage drawn = Paint([&](QPainter& painter) {
            canvas.Painter = &painter;
            width = DrawMarkedUpLine(canvas, {10, 5, 300, 40}, c.line, c.mode, false);
        });
        // The text starts at 12, 2 pixels inside the rectangle's left edge of 10, and at its top
        // of 5.
        const QImage expected = Paint([&](QPainter& painter) { DrawRuns(painter, 12, 5, c.runs); });
        EXPECT_TRUE(drawn == expected) << c.line;
        int textWidth = 0;
        for (const Piece& run : c.runs)
            textWidth += Adv(run.text, run.style);
        // The returned width is the text's own width plus 4, a 2-pixel margin on each side.
        EXPECT_EQ(width, textWidth + 4) << c.line;
        // The canvas font must end as it began, so a later line does not inherit a tag's style or
        // colour.
        EXPECT_EQ(canvas.Font, Font()) << c.line << ": style and colour come back";
    }
}

TEST(MarkedUpCaption, MeasuringDrawsNothing) {
    TCaptionCanvas canvas{nullptr, Font()};
    const QImage drawn = Paint([&](QPainter& painter) {
        canvas.Painter = &painter;
        // The final true asks for measuring only; the width, with its 4-pixel allowance, is
        // returned all the same.
        EXPECT_EQ(DrawMarkedUpLine(canvas, {0, 0, 300, 40}, "x<b>y", TTagMode::Exact, true),
                  Adv("x") + Adv("y", fsBold) + 4);
    });
    // Every one of the 300 by 120 pixels must still be white.
    EXPECT_EQ(test::PixelsOf(drawn, Qt::white).size(), 300u * 120u);
}

TEST(MarkedUpCaption, PlacesLinesByLayoutAndAlignment) {
    // Lines are stacked at multiples of the font's height, with no spacing added between them.
    const int lh = LineHeight();
    const TRect r{0, 0, 300, 120};
    struct Placed {
        QString text;
        TFontStyles style;
        int x;
        int y;
    };
    struct Case {
        const char* name;
        std::string caption;
        TAlignment alignment;
        TTextLayout layout;
        std::vector<Placed> lines;
    };
    // Worked numbers: two lines at the bottom of a 120-pixel rectangle start at 120 - 2*lh and 120
    // - lh. Centring puts ab at (300 - width - 4) / 2 + 2 across, counting both margins, and (120
    // - lh) / 2 down, with no vertical margin. A bold tag ends with its line.
    const Case cases[] = {
        {"tag not carried to the next line",
         "<b>a\nb",
         taLeftJustify,
         tlTop,
         {{"a", fsBold, 2, 0}, {"b", 0, 2, lh}}},
        {"two lines at the bottom",
         "a\r\nb",
         taLeftJustify,
         tlBottom,
         {{"a", 0, 2, 120 - 2 * lh}, {"b", 0, 2, 120 - lh}}},
        {"a break at the end adds no line", "a\n", taLeftJustify, tlBottom, {{"a", 0, 2, 120 - lh}}},
        {"right alignment ends 2 pixels short",
         "ab",
         taRightJustify,
         tlTop,
         {{"ab", 0, 300 - 2 - Adv("ab"), 0}}},
        {"centred both ways",
         "ab",
         taCenter,
         tlCenter,
         {{"ab", 0, (300 - Adv("ab") - 4) / 2 + 2, (120 - lh) / 2}}},
        {"empty caption", "", taCenter, tlCenter, {}},
    };
    for (const Case& c : cases) {
        const QImage drawn = Paint([&](QPainter& painter) {
            // Each case gets its own canvas, so no font state leaks from one case into the next.
            TCaptionCanvas canvas{&painter, Font()};
            DrawMarkedUpCaption(canvas, r, kBase, TTagMode::Exact, c.caption, c.alignment, c.layout);
        });
        const QImage expected = Paint([&](QPainter& painter) {
            for (const Placed& line : c.lines)
                DrawRuns(painter, line.x, line.y, {{line.text, line.style, kBase}});
        });
        EXPECT_TRUE(drawn == expected) << c.name;
    }
}

TEST(MarkedUpCaption, TintsRoundHalvesToEven) {
    struct Case {
        TColor color;
        TColor darkened;
        TColor lightened;
    };
    // Darkening by 10 keeps a tenth of each channel and rounds halves to even: 25 gives 2.5, which
    // becomes 2, and 15 gives 1.5, which becomes 2. Each lightened channel is the darkened one
    // plus 230, capped at 255: 25 gives 2 + 230 = 232, 128 gives 13 + 230 = 243, and 255 gives 26
    // + 230, capped to 255.
    const Case cases[] = {
        {RGB(255, 25, 15), RGB(26, 2, 2), RGB(255, 232, 232)},
        {RGB(5, 0, 128), RGB(0, 0, 13), RGB(230, 230, 243)},
        {RGB(250, 255, 0), RGB(25, 26, 0), RGB(255, 255, 230)},
        {clBtnFace, RGB(2, 0, 0), RGB(232, 230, 230)}, // a system colour by its stored bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DarkenColor(c.color, 10), c.darkened) << std::hex << c.color;
        EXPECT_EQ(LightenColor(c.color, 10), c.lightened) << std::hex << c.color;
    }
}

TEST(MarkedUpCaption, ReadsColourNames) {
    struct Case {
        const char* name;
        std::optional<TColor> color;
    };
    // Known colours are named without the cl prefix and in any letter case. A $ value is hex with
    // red in the low byte, so $0000FF is red and $ff0000 is blue. Eight digits are accepted and
    // nine are not. An empty name, a lone $, a non-hex digit, the cl prefix and an unknown word
    // give no colour.
    const Case cases[] = {
        {"Blue", clBlue},
        {"red", clRed},
        {"BTNFACE", clBtnFace},
        {"GrayText", clGrayText},
        {"$0000FF", clRed},
        {"$ff0000", clBlue},
        {"$FF00000F", clBtnFace},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"$12G", std::nullopt},
        {"$123456789", std::nullopt},
        {"clRed", std::nullopt},
        {"nocolour", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorFromTagName(c.name), c.color) << c.name;
}
