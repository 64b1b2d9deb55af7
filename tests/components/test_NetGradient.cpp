/*
 * Renders the gradient panel to an image and checks pixel colours band by band, with a blank
 * caption so that only the bands show. Band boundaries and band colours follow MulDiv, so the
 * expected values are computed with the same rounding: 3 bands on 100 pixels split at 33 and 67
 * and take the grey levels 0, 128 and 255. Further cases cover many bands on a narrow panel, the
 * clamp on the band count, and system colours looked up in the palette at each paint. The rest
 * cover where the caption lands, and which setters repaint at once and which only schedule a
 * repaint.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <functional>

#include "ImageProbe.h"
#include "components/NetGradient.h"
#include "core/MulDiv.h"

using namespace vadoveru;
using namespace vadoveru::components;
using test::At;
using test::Render;

namespace {

// A panel without a visible caption, so that its pixels are the bands alone.
std::unique_ptr<TNetGradient> Panel(int width, TColor begin, TColor end, int bands,
                                    TFillDirection direction = fdLeftToRight) {
    // The height of 20 is fixed; the tests sample rows 5 and 10 and compare the top and bottom
    // rows.
    auto panel = std::make_unique<TNetGradient>();
    panel->resize(width, 20);
    panel->SetCaption("");
    panel->SetBeginColor(begin);
    panel->SetEndColor(end);
    panel->SetNumberOfColors(bands);
    panel->SetFillDirection(direction);
    return panel;
}

QColor Grey(int level) {
    return QColor(level, level, level);
}

} // namespace

TEST(NetGradient, WorkedExampleInBothDirections) {
    struct Case {
        TFillDirection direction;
        QColor left, middle, right;
    };
    const Case cases[] = {
        {fdLeftToRight, Grey(0), Grey(128), Grey(255)},
        {fdRightToLeft, Grey(255), Grey(127), Grey(0)},
    };
    for (const Case& c : cases) {
        auto panel = Panel(100, clBlack, clWhite, 3, c.direction);
        const QImage image = Render(*panel);
        for (int x = 0; x < 100; ++x) {
            // Columns 0 to 32, 33 to 66 and 67 to 99 form the three bands, since MulDiv(1, 100, 3)
            // is 33 and MulDiv(2, 100, 3) is 67. Right to left the middle band is 127, not 128, so
            // that direction is not a mirror image of the other.
            const QColor expected = x <= 32 ? c.left : x <= 66 ? c.middle : c.right;
            ASSERT_EQ(At(image, x, 10), expected) << "direction " << int(c.direction) << ", x " << x;
        }
        EXPECT_EQ(At(image, 50, 0), At(image, 50, 19)) << "bands span the whole height";
    }
}

TEST(NetGradient, TwoHundredFiftyFiveBandsOnFiveHundredTenPixels) {
    auto panel = Panel(510, clBlack, clWhite, 255);
    const QImage image = Render(*panel);
    for (int band = 0; band < 255; ++band) {
        // Band b takes grey MulDiv(b, 255, 254): band 127 gives 127.5, rounded away from zero to
        // 128, and the last band reaches 255 exactly.
        const QColor expected = Grey(MulDiv(band, 255, 254));
        ASSERT_EQ(At(image, 2 * band, 5), expected) << band;
        ASSERT_EQ(At(image, 2 * band + 1, 5), expected) << band;
    }
    EXPECT_EQ(At(image, 2 * 127, 5), Grey(128));
    EXPECT_EQ(At(image, 2 * 253, 5), Grey(254));
    EXPECT_EQ(At(image, 2 * 254, 5), Grey(255));
}

TEST(NetGradient, FewBandsNarrowPanelsAndFlatColours) {
    const QColor olive(128, 128, 0);
    const QColor maroon(128, 0, 0);
    struct Case {
        const char* name;
        int width;
        TColor begin, end;
        int bands;
        TFillDirection direction;
        std::function<QColor(int x)> expected; // colour at x, or invalid for "do not check"
    };
    // One band shows only the start colour, or the end colour right to left. Two bands on 101
    // pixels change at MulDiv(1, 101, 2), which rounds 50.5 up to 51.
    const Case cases[] = {
        {"one band is the start colour", 101, clOlive, clMaroon, 1, fdLeftToRight,
         [&](int) { return olive; }},
        {"one band, right to left", 101, clOlive, clMaroon, 1, fdRightToLeft, [&](int) { return maroon; }},
        {"two bands split at MulDiv(1, W, 2)", 101, clOlive, clMaroon, 2, fdLeftToRight,
         [&](int x) { return x < MulDiv(1, 101, 2) ? olive : maroon; }},
        {"equal colours are flat", 50, clOlive, clOlive, 255, fdLeftToRight, [&](int) { return olive; }},
    };
    for (const Case& c : cases) {
        auto panel = Panel(c.width, c.begin, c.end, c.bands, c.direction);
        const QImage image = Render(*panel);
        for (int x = 0; x < c.width; ++x) {
            if (c.expected(x).isValid()) {
                ASSERT_EQ(At(image, x, 10), c.expected(x)) << c.name << ", x " << x;
            }
        }
    }
}

TEST(NetGradient, PanelNarrowerThanItsBandsStillRunsFromStartToFinish) {
    auto panel = Panel(10, clBlack, clWhite, 255);
    const QImage image = Render(*panel);
    // With 10 pixels and 255 bands several bands share each pixel; the ends still come near black
    // and near white, and every pixel is brighter than the one before it.
    EXPECT_LT(At(image, 0, 10).red(), 20);
    EXPECT_GT(At(image, 9, 10).red(), 235);
    for (int x = 1; x < 10; ++x)
        EXPECT_GT(At(image, x, 10).red(), At(image, x - 1, 10).red()) << x;
}

TEST(NetGradient, NumberOfColorsOutsideItsRangeIsClamped) {
    TNetGradient panel;
    // Band counts are held between 1 and 255, so 0 and 300 land on the bounds.
    panel.SetNumberOfColors(0);
    EXPECT_EQ(panel.NumberOfColors(), 1);
    panel.SetNumberOfColors(300);
    EXPECT_EQ(panel.NumberOfColors(), 255);
}

TEST(NetGradient, SystemColoursFollowThePaletteAtEachPaint) {
    const QPalette saved = QApplication::palette();
    // clBtnFace is the end colour, so with two bands the right-most pixel shows the palette's
    // Button colour.
    auto panel = Panel(60, clOlive, clBtnFace, 2);
    // Two different faces show that the colour is looked up again at each render rather than kept
    // from the first.
    for (const QColor face : {QColor(10, 20, 30), QColor(200, 100, 50)}) {
        QPalette palette = saved;
        palette.setColor(QPalette::Button, face);
        QApplication::setPalette(palette);
        EXPECT_EQ(At(Render(*panel), 59, 10), face);
    }
    // The saved palette is put back so later tests see the application's own colours.
    QApplication::setPalette(saved);
}

TEST(NetGradient, CaptionIsDrawnAtItsOffsetOverTheBands) {
    auto panel = Panel(200, clOlive, clOlive, 1);
    const QImage plain = Render(*panel);
    panel->SetCaption(" ");
    // A blank draws no ink, so the image matches the one without a caption.
    EXPECT_TRUE(Render(*panel) == plain) << "a single blank leaves the gradient unchanged";

    TFont font = test::FixedFont(14, fsBold);
    font.Color = clWhite;
    panel->SetFont(font);
    panel->SetCaption("TNetGradient");
    panel->SetTextLeft(100);
    panel->SetTextTop(2);
    const QImage captioned = Render(*panel);
    // left and top start at the image size and shrink to the first changed column and row.
    int left = 200, top = 20;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            if (At(captioned, x, y) != At(plain, x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    // The first changed column lies between TextLeft and 2 pixels past it, and no ink sits above
    // TextTop.
    EXPECT_GE(left, 100);
    EXPECT_LE(left, 102);
    EXPECT_GE(top, 2);
}

TEST(NetGradient, SettersDrawAtOnceOrLater) {
    struct Case {
        const char* name;
        std::function<void(TNetGradient&)> set;
        bool paintsAtOnce;
        bool paintsLater;
    };
    const Case cases[] = {
        {"FillDirection unchanged", [](TNetGradient& g) { g.SetFillDirection(fdLeftToRight); }, false, false},
        {"FillDirection changed", [](TNetGradient& g) { g.SetFillDirection(fdRightToLeft); }, true, true},
        {"BeginColor", [](TNetGradient& g) { g.SetBeginColor(clRed); }, true, true},
        {"Caption", [](TNetGradient& g) { g.SetCaption("x"); }, true, true},
        {"NumberOfColors", [](TNetGradient& g) { g.SetNumberOfColors(3); }, false, true},
        {"AutoSize", [](TNetGradient& g) { g.SetAutoSize(true); }, false, true},
    };
    for (const Case& c : cases) {
        TNetGradient panel;
        // A shown, exposed and settled panel has no paint pending, so any paint counted after the
        // setter comes from the setter.
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        test::Settle(panel);
        test::PaintCounter paints(panel);
        c.set(panel);
        // paintsAtOnce is read before the event loop runs, so it sees only paints done inside the
        // setter; paintsLater also includes paints the setter queued. Setting the direction the
        // panel already has does neither.
        EXPECT_EQ(paints.Count > 0, c.paintsAtOnce) << c.name;
        test::Settle(panel);
        EXPECT_EQ(paints.Count > 0, c.paintsLater) << c.name;
    }
}
