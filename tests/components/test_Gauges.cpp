/*
 * Tests for TGauge, mostly by rendering Picture() and checking chosen pixels. UpdateFormGauge
 * builds the same 884 by 20 yellow gauge for the halfway and empty-range tests, so the two
 * pictures can be compared directly. Other tests cover the vertical bar, pie, needle and text
 * kinds, and the truncating helpers PercentOfRange and PartOfSize. The range setters must clamp
 * progress into the range or throw EInvalidOperation and leave everything unchanged. A shown gauge
 * must repaint only when the whole percent changes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "ImageProbe.h"
#include "components/Gauges.h"

using namespace vadoveru;
using namespace vadoveru::components;
using test::At;

namespace {

// Blue and black are the inverses of yellow and white, the colours the percentage text takes over
// the filled and unfilled parts.
const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kYellow(255, 255, 0), kBlue(0, 0, 255);

// The update form's gauge: 884 x 20, yellow on white, single border.
std::unique_ptr<TGauge> UpdateFormGauge() {
    // A fixed font keeps the text pixels the same on every machine, so pictures of two such gauges
    // can be compared pixel for pixel.
    auto gauge = std::make_unique<TGauge>();
    gauge->resize(884, 20);
    gauge->SetForeColor(clYellow);
    gauge->SetFont(test::FixedFont(11));
    return gauge;
}

} // namespace

TEST(Gauges, HalfwayBarOnTheUpdateFormsGauge) {
    auto gauge = UpdateFormGauge();
    gauge->SetProgress(50);
    const QImage image = gauge->Picture();
    // Rows 0 and 19 and columns 0 and 883 form the single black border, leaving an interior of
    // columns 1 to 882 and rows 1 to 18.
    for (int x = 0; x < 884; ++x) {
        ASSERT_EQ(At(image, x, 0), kBlack) << x;
        ASSERT_EQ(At(image, x, 19), kBlack) << x;
    }
    int blueText = 0, blackText = 0;
    for (int y = 1; y <= 18; ++y) {
        ASSERT_EQ(At(image, 0, y), kBlack);
        ASSERT_EQ(At(image, 883, y), kBlack);
        for (int x = 1; x <= 882; ++x) {
            const QColor c = At(image, x, y);
            // At 50 per cent, columns 1 to 440 are the filled half. Any other colour there, or any
            // colour other than white or black to the right, fails at once and reports the pixel.
            if (x <= 440) {
                ASSERT_TRUE(c == kYellow || c == kBlue) << x << "," << y << " " << c.name().toStdString();
                blueText += c == kBlue;
            } else {
                ASSERT_TRUE(c == kWhite || c == kBlack) << x << "," << y << " " << c.name().toStdString();
                blackText += c == kBlack;
            }
        }
    }
    // Pins the edge of the fill exactly: column 440 is the last yellow one and 441 the first white
    // one.
    EXPECT_EQ(At(image, 440, 1), kYellow);
    EXPECT_EQ(At(image, 441, 1), kWhite);
    EXPECT_GT(blueText, 5) << "text over the filled part in the inverse of yellow";
    EXPECT_GT(blackText, 5) << "text over the unfilled part in the inverse of white";
}

TEST(Gauges, ShowsZeroWhileTheRangeIsEmpty) {
    auto gauge = UpdateFormGauge();
    // With the default minimum of 0, a maximum of 0 leaves an empty range. SetProgress(50) is then
    // clamped to 0, and the percent is 0 rather than a division by zero.
    gauge->SetMaxValue(0);
    gauge->SetProgress(50);
    EXPECT_EQ(gauge->Progress(), 0);
    EXPECT_EQ(gauge->FilledPercent(), 0);
    const QImage image = gauge->Picture();
    EXPECT_TRUE(test::PixelsOf(image, kYellow).empty()) << "bar empty";

    auto reference = UpdateFormGauge();
    // A fresh gauge at progress 0 is the reference, so the empty range must draw the same bar and
    // the same "0%" text.
    EXPECT_TRUE(image == reference->Picture()) << "the same picture as 0 per cent: text \"0%\"";
}

TEST(Gauges, KindsFillTheirShapes) {
    struct Case {
        const char* name;
        TGaugeKind kind;
        int percent;
        QSize size;
        std::vector<std::pair<QPoint, QColor>> pixels;
    };
    const QColor red(255, 0, 0), silver(192, 192, 192);
    // Each point is chosen to tell one shape apart. The vertical bar fills from the bottom, so at
    // half, row 9 is white and row 10 red. The pie starts at the top and runs clockwise, so 25 per
    // cent fills only the upper-right quarter. Corner points such as (2,2) lie outside the circle
    // and keep the silver control colour.
    const Case cases[] = {
        {"vertical bar full",
         gkVerticalBar,
         100,
         {884, 20},
         {{{1, 1}, red}, {{1, 18}, red}, {{882, 1}, red}, {{1, 0}, kBlack}}},
        {"vertical bar half", gkVerticalBar, 50, {884, 20}, {{{1, 9}, kWhite}, {{1, 10}, red}}},
        {"text only", gkText, 70, {100, 20}, {{{1, 1}, kWhite}, {{98, 18}, kWhite}}},
        {"pie quarter",
         gkPie,
         25,
         {100, 100},
         {{{70, 30}, red}, {{30, 30}, kWhite}, {{70, 70}, kWhite}, {{2, 2}, silver}}},
        {"pie three quarters", gkPie, 75, {100, 100}, {{{70, 70}, red}, {{30, 70}, red}, {{30, 30}, kWhite}}},
        // The needle stops one pixel short of its end, so upright it leaves the top frame whole.
        {"needle upright",
         gkNeedle,
         50,
         {100, 100},
         {{{50, 60}, red}, {{50, 1}, red}, {{50, 0}, kBlack}, {{25, 60}, kWhite}, {{3, 3}, silver}}},
    };
    // Text is turned off so that only the shape's own pixels are checked, drawn in red on silver.
    for (const Case& c : cases) {
        TGauge gauge;
        gauge.resize(c.size);
        gauge.SetShowText(false);
        gauge.SetKind(c.kind);
        gauge.SetForeColor(clRed);
        gauge.SetColor(clSilver);
        gauge.SetProgress(c.percent);
        const QImage image = gauge.Picture();
        for (const auto& [point, color] : c.pixels)
            EXPECT_EQ(At(image, point.x(), point.y()), color)
                << c.name << " at " << point.x() << "," << point.y();
    }
}

// Results are truncated, not rounded: 2 of 3 gives 66, and 50 per cent of 883 gives 441, not 442.
// A range of 0 gives 0. Values beyond 32 bits, such as 4294967294 of 4294967295, give 99 without
// overflowing.
TEST(Gauges, PercentagesTruncateTowardZero) {
    EXPECT_EQ(PercentOfRange(1, 3), 33);
    EXPECT_EQ(PercentOfRange(2, 3), 66);
    EXPECT_EQ(PercentOfRange(5, 0), 0);
    EXPECT_EQ(PercentOfRange(4294967294LL, 4294967295LL), 99);
    EXPECT_EQ(PartOfSize(50, 883), 441);
    EXPECT_EQ(PartOfSize(100, 19), 19);
    EXPECT_EQ(PartOfSize(0, 19), 0);
}

TEST(Gauges, RangeSettersKeepProgressInside) {
    struct Case {
        const char* name;
        std::function<void(TGauge&)> set;
        int min, max, progress;
        const char* error;
    };
    // Every case starts from the default range of 0 to 100 with progress set to 40. The error
    // messages give the allowed interval of the value being set.
    const Case cases[] = {
        {"progress below the range", [](TGauge& g) { g.SetProgress(-5); }, 0, 100, 0, nullptr},
        {"progress above the range", [](TGauge& g) { g.SetProgress(500); }, 0, 100, 100, nullptr},
        {"max lowered pulls progress", [](TGauge& g) { g.SetMaxValue(30); }, 0, 30, 30, nullptr},
        {"min raised pushes progress", [](TGauge& g) { g.SetMinValue(70); }, 70, 100, 70, nullptr},
        {"min above max", [](TGauge& g) { g.SetMinValue(101); }, 0, 100, 40,
         "Value must be between -2147483647 and 99"},
        {"max below min", [](TGauge& g) { g.SetMaxValue(-1); }, 0, 100, 40,
         "Value must be between 1 and 2147483647"},
        {"min equal to max", [](TGauge& g) { g.SetMinValue(100); }, 100, 100, 100, nullptr},
    };
    for (const Case& c : cases) {
        TGauge gauge;
        gauge.SetProgress(40);
        // A rejected setter must throw EInvalidOperation with exactly that text, and the tuple
        // check below then proves that minimum, maximum and progress kept their earlier values.
        if (c.error) {
            try {
                c.set(gauge);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const EInvalidOperation& e) {
                EXPECT_STREQ(e.what(), c.error) << c.name;
            }
        } else {
            c.set(gauge);
        }
        EXPECT_EQ(std::tuple(gauge.MinValue(), gauge.MaxValue(), gauge.Progress()),
                  std::tuple(c.min, c.max, c.progress))
            << c.name;
    }
}

TEST(Gauges, ProgressRepaintsOnlyWhenTheWholePercentChanges) {
    TGauge gauge;
    // With a maximum of 1000, a progress of 9 is 0.9 per cent, which truncates to 0. A progress of
    // 10 is 1 per cent.
    gauge.SetMaxValue(1000);
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    // Settling first keeps the window's first paints out of the count.
    test::Settle(gauge);
    test::PaintCounter paints(gauge);
    gauge.SetProgress(9);
    EXPECT_EQ(paints.Count, 0) << "0.9 per cent is still 0";
    gauge.SetProgress(10);
    // The count is read without running the event loop, so the paint must happen inside
    // SetProgress itself.
    EXPECT_EQ(paints.Count, 1) << "1 per cent, painted at once";
}
