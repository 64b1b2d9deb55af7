/*
 * Checks the text layout that follows the DrawText DT_ flags: line breaking, the & prefix and its
 * underline mark, ellipses, placement of lines in a rectangle, the rectangle measured with
 * DT_CALCRECT, and clipped, underlined drawing. Every width is measured with the same fixed font
 * as the code under test, so expected positions are built from Adv and LineHeight rather than
 * constants. LayoutText yields lines with their text, start point and underline positions;
 * DrawText either measures or paints through a QPainter.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "ImageProbe.h"
#include "components/TextLayout.h"

using namespace vadoveru::components;
using vadoveru::test::FixedFont;

namespace {

// Built once from the fixed test font; every width and height below comes from its metrics.
const QFont kFont = FixedFont().ToQFont();

int Adv(const QString& text) {
    return QFontMetrics(kFont).horizontalAdvance(text);
}

int LineHeight() {
    return QFontMetrics(kFont).height();
}

std::vector<QString> Texts(const TextLayout& layout) {
    std::vector<QString> out;
    for (const TextLine& line : layout.Lines)
        out.push_back(line.Text);
    return out;
}

} // namespace

TEST(TextLayout, MeasuresWithTheFixedFont) {
    // A failure here explains any size mismatch in the tests that follow, all of which assume the
    // fixed font.
    ASSERT_TRUE(vadoveru::test::FixedFontInstalled());
}

TEST(TextLayout, BreaksPrefixesAndShortensLines) {
    struct Case {
        const char* name;
        QString text;
        unsigned flags;
        int width;
        std::vector<QString> lines;
    };
    // At exactly the width of "one two" the first two words share a line; one pixel less puts each
    // word alone. A word wider than the rectangle stays whole rather than being split. \r\n, \n
    // and a lone \r each end a line, and a break at the very end adds none. DT_SINGLELINE drops
    // the break characters without putting a blank in their place, so a\r\nb c becomes ab c.
    const Case cases[] = {
        {"words fill a line", "one two three", DT_WORDBREAK, Adv("one two"), {"one two", "three"}},
        {"one pixel less", "one two three", DT_WORDBREAK, Adv("one two") - 1, {"one", "two", "three"}},
        {"a long word stays whole", "a verylongword b", DT_WORDBREAK, Adv("a"), {"a", "verylongword", "b"}},
        {"blanks at a break vanish", "one   two", DT_WORDBREAK, Adv("one"), {"one", "two"}},
        {"no word break, no wrap", "one two three", 0, 10, {"one two three"}},
        {"hard breaks always break", "a\r\nb\nc\rd\n", 0, 500, {"a", "b", "c", "d"}},
        {"empty line kept", "a\n\nb", DT_WORDBREAK, 500, {"a", "", "b"}},
        {"single line ignores breaks", "a\r\nb c", DT_SINGLELINE | DT_WORDBREAK, 1, {"ab c"}},
        {"empty text has no line", "", DT_WORDBREAK, 500, {}},
        {"prefix removed", "&File", 0, 500, {"File"}},
        {"double prefix is one", "A&&B", 0, 500, {"A&B"}},
        {"prefix at the end dropped", "ab&", 0, 500, {"ab"}},
        {"no prefix keeps it", "&File", DT_NOPREFIX, 500, {"&File"}},
        {"end ellipsis", "abcdefghij", DT_END_ELLIPSIS, Adv("abcd..."), {"abcd..."}},
        {"fitting text untouched", "abcdefghij", DT_END_ELLIPSIS, Adv("abcdefghij"), {"abcdefghij"}},
        {"path ellipsis keeps the name",
         "C:\\dir\\sub\\file.txt",
         DT_PATH_ELLIPSIS,
         Adv("C:\\d...\\file.txt"),
         {"C:\\d...\\file.txt"}},
        {"path without backslash", "abcdefghij", DT_PATH_ELLIPSIS, Adv("abcd..."), {"abcd..."}},
        {"ellipsis on each line", "abcdefghij\nxy", DT_END_ELLIPSIS, Adv("abcd..."), {"abcd...", "xy"}},
    };
    // End ellipsis keeps the longest start that fits together with three dots. Path ellipsis keeps
    // the part after the last backslash and shortens what comes before it; with no backslash it
    // shortens like an end ellipsis. Each line is shortened on its own. The height of 500 is
    // generous, so only the width limits the lines.
    for (const Case& c : cases) {
        const TextLayout layout = LayoutText(kFont, c.text, {0, 0, c.width, 500}, c.flags);
        EXPECT_EQ(Texts(layout), c.lines) << c.name;
    }
}

TEST(TextLayout, MarksTheCharacterAfterThePrefix) {
    struct Case {
        QString text;
        unsigned flags;
        // Indices into the line's text after the prefixes are removed.
        std::vector<int> underline;
    };
    // In Save &as the & is removed, so the a it marks is at index 5; a doubled && marks nothing.
    const Case cases[] = {
        {"&File", 0, {0}}, {"Save &as", 0, {5}}, {"A&&B", 0, {}}, {"&File", DT_NOPREFIX, {}}};
    for (const Case& c : cases) {
        const TextLayout layout = LayoutText(kFont, c.text, {0, 0, 500, 100}, c.flags);
        ASSERT_EQ(layout.Lines.size(), 1u);
        EXPECT_EQ(layout.Lines[0].Underline, c.underline) << c.text.toStdString();
    }
    // A mark in the part that stays follows it; a mark in the part that gives way goes.
    const TextLayout path = LayoutText(kFont, "C:\\d&ir\\sub\\&file.txt",
                                       {0, 0, Adv("C:\\d...\\file.txt"), 100}, DT_PATH_ELLIPSIS);
    ASSERT_EQ(Texts(path), std::vector<QString>{"C:\\d...\\file.txt"});
    // Index 8 is the f of file in C:\d...\file.txt; the & before ir vanished with the shortened
    // part.
    EXPECT_EQ(path.Lines[0].Underline, std::vector<int>{8});
}

TEST(TextLayout, PlacesLinesByAlignmentAndLayout) {
    const int lh = LineHeight();
    const int w = Adv("ab");
    // A 100 by 100 rectangle at (10, 20), so centred and right-aligned positions count from 10 and
    // 110.
    const TRect r{10, 20, 110, 120};
    struct Case {
        const char* name;
        QString text;
        unsigned flags;
        std::vector<std::pair<int, int>> starts; // (x, y) of each line
    };
    // Centre gives left + (100 - w) / 2 and right gives right - w. Vertical placement works only
    // with DT_SINGLELINE; without it DT_VCENTER leaves the text at the top.
    const Case cases[] = {
        {"left, top", "ab\nab", DT_LEFT, {{10, 20}, {10, 20 + lh}}},
        {"centre", "ab", DT_CENTER, {{10 + (100 - w) / 2, 20}}},
        {"right", "ab", DT_RIGHT, {{110 - w, 20}}},
        {"single line, centred vertically", "ab", DT_SINGLELINE | DT_VCENTER, {{10, 20 + (100 - lh) / 2}}},
        {"single line at the bottom", "ab", DT_SINGLELINE | DT_BOTTOM, {{10, 120 - lh}}},
        {"vertical centring needs a single line", "ab", DT_VCENTER, {{10, 20}}},
    };
    for (const Case& c : cases) {
        const TextLayout layout = LayoutText(kFont, c.text, r, c.flags);
        std::vector<std::pair<int, int>> starts;
        for (const TextLine& line : layout.Lines)
            starts.emplace_back(line.X, line.Y);
        EXPECT_EQ(starts, c.starts) << c.name;
    }
}

TEST(TextLayout, MeasuresTheRectangleThatFitsTheText) {
    const int lh = LineHeight();
    struct Case {
        const char* name;
        std::string text;
        unsigned flags;
        int width;
        TRect expected;
        int height;
    };
    // With DT_CALCRECT the rectangle keeps its left and top and is reshaped to the widest line and
    // the total height, which is also returned. A word wider than the given width widens the
    // result, empty text collapses it to zero size, and a tab moves to the next stop of 8 average
    // character widths.
    const Case cases[] = {
        {"wrapped lines",
         "one two three",
         DT_WORDBREAK,
         Adv("one two"),
         {5, 7, 5 + Adv("one two"), 7 + 2 * lh},
         2 * lh},
        {"a long word widens",
         "a verylongword",
         DT_WORDBREAK,
         10,
         {5, 7, 5 + Adv("verylongword"), 7 + 2 * lh},
         2 * lh},
        {"one short line narrows", "ab", 0, 400, {5, 7, 5 + Adv("ab"), 7 + lh}, lh},
        {"empty text", "", 0, 400, {5, 7, 5, 7}, 0},
        {"tabs expand to stops of eight average characters",
         "a\tb",
         DT_EXPANDTABS,
         400,
         {5, 7, 5 + 8 * QFontMetrics(kFont).averageCharWidth() + Adv("b"), 7 + lh},
         lh},
    };
    for (const Case& c : cases) {
        // The height of 300 is replaced by the measured one; only the width limits the wrapping.
        TRect r{5, 7, 5 + c.width, 300};
        // A null painter serves because measuring paints nothing.
        EXPECT_EQ(DrawText(nullptr, FixedFont(), c.text, r, c.flags | DT_CALCRECT), c.height) << c.name;
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST(TextLayout, DrawsClippedUnderlinedTextAndNothingWhenMeasuring) {
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TRect measure{0, 0, 200, 60};
    // A real painter is passed here to show that measuring paints nothing even when it could.
    DrawText(&painter, FixedFont(), "&x", measure, DT_CALCRECT);
    EXPECT_TRUE(vadoveru::test::PixelsOf(image, Qt::white).size() == 200u * 60u) << "measuring draws nothing";

    // The 30-pixel rectangle is far narrower than the text, and with no word break the line runs
    // on, so it must be cut at the right edge.
    TRect clip{0, 0, 30, 60};
    DrawText(&painter, FixedFont(), "&x wwwwwwwwwwwwwwww", clip, 0);
    painter.end();
    bool inkOutside = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 30; x < 200; ++x)
            inkOutside |= vadoveru::test::At(image, x, y) != QColor(Qt::white);
    EXPECT_FALSE(inkOutside) << "clipped to its rectangle";

    const QFontMetrics fm(kFont);
    // The underline row is the font's ascent from the top plus its underline offset; the middle of
    // x on that row must be inked because & marked it.
    const int underlineRow = fm.ascent() + fm.underlinePos();
    EXPECT_NE(vadoveru::test::At(image, Adv("x") / 2, underlineRow), QColor(Qt::white)) << "x is underlined";
}
