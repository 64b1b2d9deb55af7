/*
 * Tests for TmyLabel3D, mostly by rendering labels to images and comparing sets of pixels. The
 * fixture gives the palette's dark, light and disabled text roles distinct colours, so each
 * shifted copy and the grey disabled text can be told apart. TearDown restores the palette and
 * clears the shell-open hook. Other tests check escapement arithmetic, auto-sizing, link clicks
 * through the shell hook, hover styling, repaints after setters, and one-line centre and bottom
 * layouts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QTest>
#include <functional>

#include "ImageProbe.h"
#include "MouseInput.h"
#include "components/Label3D.h"
#include "core/Exception.h"
#include "platform/Shell.h"

using namespace vadoveru;
using namespace vadoveru::components;
using test::At;
using test::PixelsOf;
using test::Points;
using test::Render;

namespace {

// SetUp puts these into the Dark, Light and disabled Text roles. Tests find the copies and the
// disabled text by these exact values.
const QColor kShadow(0, 0, 255);
const QColor kHighlight(0, 255, 0);
const QColor kGrayText(128, 0, 128);

// Distinct system colours for the shifted copies and the disabled text.
class Label3D : public ::testing::Test {
protected:
    void SetUp() override {
        // Pixel counts and expected sizes rest on the fixed test font, so every test stops here
        // when it is missing.
        ASSERT_TRUE(test::FixedFontInstalled());
        saved_ = QApplication::palette();
        QPalette palette = saved_;
        palette.setColor(QPalette::Dark, kShadow);
        palette.setColor(QPalette::Light, kHighlight);
        palette.setColor(QPalette::Disabled, QPalette::Text, kGrayText);
        QApplication::setPalette(palette);
    }
    void TearDown() override {
        QApplication::setPalette(saved_);
        // The shell hooks capture locals of a finished test by reference, so the hook is cleared
        // before any later test can click a link.
        platform::SetShellOpenHook({});
    }

    // A fixed-size label with a bold black "I" on white.
    static std::unique_ptr<TmyLabel3D> Label(TTextStyle style, int shift) {
        auto label = std::make_unique<TmyLabel3D>();
        // Auto-size is off, so the 80 by 50 size stays fixed while the font and caption change.
        label->SetAutoSize(false);
        label->resize(80, 50);
        label->SetColor(clWhite);
        label->SetFont(test::FixedFont(30, fsBold));
        label->SetCaption("I");
        label->SetAlignment(taCenter);
        label->SetTextStyle(style);
        label->SetShift(shift);
        return label;
    }

private:
    QPalette saved_;
};

// Measures text the same way the label does, so expected auto-size geometry follows the font
// rather than fixed numbers.
int Adv(const QString& text) {
    return QFontMetrics(test::FixedFont().ToQFont()).horizontalAdvance(text);
}

int LineHeight() {
    return QFontMetrics(test::FixedFont().ToQFont()).height();
}

// How many of the points have the colour.
std::size_t CountOf(const QImage& image, const Points& points, QColor color) {
    std::size_t n = 0;
    for (const auto& [x, y] : points)
        n += At(image, x, y) == color ? 1 : 0;
    return n;
}

// Set difference: the points of a that are not in b.
Points Minus(const Points& a, const Points& b) {
    Points out;
    for (const auto& p : a)
        if (!b.count(p))
            out.insert(p);
    return out;
}

} // namespace

TEST_F(Label3D, ShiftedCopiesLieUnderTheTextByTextStyle) {
    const QColor red(255, 0, 0);
    const QColor none;
    // The black pixels of an unstyled label form the reference ink that every styled label must
    // reproduce exactly.
    const Points text = PixelsOf(Render(*Label(tsNone, 4)), Qt::black);
    ASSERT_GT(text.size(), 50u);
    struct Case {
        TTextStyle style;
        int shift;
        QColor first;  // at (+Shift, +Shift)
        QColor second; // at (-Shift, -Shift)
    };
    const Case cases[] = {
        {tsNone, 4, none, none},           {tsRaised, 4, red, none},
        {tsRaised, -4, red, none},         {tsLightRaised, 4, kShadow, kHighlight},
        {tsRecessed, 4, kHighlight, none}, {tsHeavyRecessed, 4, kHighlight, kShadow},
        {tsShadow, 4, kShadow, none},
    };
    for (const Case& c : cases) {
        const QImage image = Render(*Label(c.style, c.shift));
        EXPECT_EQ(PixelsOf(image, Qt::black), text) << int(c.style) << ": the text covers its copies";
        // First holds the pixels where the copy moved by (+Shift, +Shift) can be seen alone:
        // covered by neither the text nor the opposite copy. With a Shift of -4 it lies up and to
        // the left.
        const Points first =
            Minus(Minus(test::Moved(text, c.shift, c.shift), text), test::Moved(text, -c.shift, -c.shift));
        const Points second =
            Minus(Minus(test::Moved(text, -c.shift, -c.shift), text), test::Moved(text, c.shift, c.shift));
        for (const QColor& copy : {red, kShadow, kHighlight}) {
            if (copy == c.first) {
                // At least half of each visible copy area must have the copy's colour. A colour
                // the style does not use must not appear anywhere in the image.
                EXPECT_GE(CountOf(image, first, copy) * 2, first.size()) << int(c.style) << " first copy";
            } else if (copy == c.second) {
                EXPECT_GE(CountOf(image, second, copy) * 2, second.size()) << int(c.style) << " second copy";
            } else {
                EXPECT_TRUE(PixelsOf(image, copy).empty())
                    << int(c.style) << " draws no " << copy.name().toStdString();
            }
        }
    }
}

TEST_F(Label3D, DisabledTextIsGreyAndCopiesKeepTheirColour) {
    auto label = Label(tsRaised, 4);
    const Points text = PixelsOf(Render(*label), Qt::black);
    // When disabled, black vanishes and the grey takes exactly the old text pixels, while the red
    // copy still fills at least half its visible area.
    label->setEnabled(false);
    const QImage image = Render(*label);
    EXPECT_TRUE(PixelsOf(image, Qt::black).empty());
    EXPECT_EQ(PixelsOf(image, kGrayText), text);
    const Points copy = Minus(test::Moved(text, 4, 4), text);
    EXPECT_GE(CountOf(image, copy, QColor(255, 0, 0)) * 2, copy.size());
}

TEST_F(Label3D, BorderAlongTheOuterEdge) {
    const QColor red(255, 0, 0), grey(128, 128, 128), white(255, 255, 255), silver(192, 192, 192);
    struct Case {
        const char* name;
        bool border;
        TBorderType type;
        int width;
        std::vector<std::pair<QPoint, QColor>> pixels;
    };
    // A border of width 0 draws nothing. Recessed draws grey on the top and left edges and white
    // on the bottom and right, leaving the corners (79,0) and (0,49) silver. Raised swaps the two
    // colours.
    const Case cases[] = {
        {"default", true, btDefault, 1, {{{0, 0}, red}, {{79, 49}, red}, {{79, 0}, red}, {{1, 1}, silver}}},
        {"pen width 0 draws nothing", true, btDefault, 0, {{{0, 0}, silver}, {{79, 49}, silver}}},
        {"border off", false, btDefault, 1, {{{0, 0}, silver}, {{79, 49}, silver}}},
        {"recessed",
         true,
         btRecessed,
         1,
         {{{0, 0}, grey},
          {{78, 0}, grey},
          {{0, 48}, grey},
          {{79, 49}, white},
          {{79, 1}, white},
          {{1, 49}, white},
          {{79, 0}, silver},
          {{0, 49}, silver}}},
        {"raised", true, btRaised, 1, {{{0, 0}, white}, {{78, 0}, white}, {{79, 49}, grey}, {{1, 49}, grey}}},
    };
    for (const Case& c : cases) {
        auto label = Label(tsNone, 1);
        label->SetCaption("");
        label->SetColor(clSilver);
        label->SetBorder(c.border);
        label->SetBorderType(c.type);
        label->SetBorderWidth(c.width);
        const QImage image = Render(*label);
        for (const auto& [point, color] : c.pixels)
            EXPECT_EQ(At(image, point.x(), point.y()), color)
                << c.name << " at " << point.x() << "," << point.y();
    }
}

TEST(Label3DEscapement, NormalisesIntoZeroTo360) {
    // Values wrap into 0 to 360. Negatives map to 0 to 359, so -1 gives 359 and -360 gives 0. A
    // positive multiple of 360 gives 360, not 0, and 730 gives 10.
    const std::pair<int, int> cases[] = {{-1, 359}, {-360, 0},  {-361, 359}, {-720, 0},  {0, 0},
                                         {90, 90},  {360, 360}, {361, 1},    {720, 360}, {730, 10}};
    for (const auto& [given, stored] : cases)
        EXPECT_EQ(NormalizeEscapement(given), stored) << given;
}

TEST(Label3DEscapement, RotatedTextStaysInsideItsRectangle) {
    struct Case {
        int angle;
        RotatedPlacement expected;
    };
    // Sizes and offsets for a 50 by 10 text are truncated products of sine and cosine. At 45
    // degrees the width is (50+10)·0.7071 = 42.4, so 42, and Dy is 50·0.7071 = 35.4, so 35. At 90
    // degrees Dy is 50, so the text starts at the bottom.
    const Case cases[] = {
        {90, {0, 50, 10, 50}},
        {180, {50, 10, 50, 10}},
        {270, {10, 0, 10, 50}},
        {360, {0, 0, 50, 10}},
        {45, {0, 35, 42, 42}},
        {135, {35, 42, 42, 42}},
        // Products that are whole numbers (sin 30° × 50 = 25) stay whole, though the floating-point
        // sine makes them a hair smaller.
        {30, {0, 25, 48, 33}},
        {120, {25, 48, 33, 48}},
        {150, {43, 33, 48, 33}},
        {240, {33, 5, 33, 48}},
        {330, {5, 0, 48, 33}},
        {210, {48, 8, 48, 33}},
    };
    for (const Case& c : cases) {
        const RotatedPlacement p = PlaceRotatedText(c.angle, 50, 10);
        EXPECT_EQ(std::tuple(p.Dx, p.Dy, p.Width, p.Height),
                  std::tuple(c.expected.Dx, c.expected.Dy, c.expected.Width, c.expected.Height))
            << c.angle;
    }
}

TEST_F(Label3D, Escapement90RunsUpwardsAndAutoSizesToHeightByWidth) {
    TmyLabel3D label;
    label.SetFont(test::FixedFont());
    label.SetTextStyle(tsNone);
    label.SetCaption("I        ");
    label.SetEscapement(90);
    const int w = Adv("I        ");
    const int h = LineHeight();
    Render(label); // painting sizes a rotated label
    // At 90 degrees the auto-size swaps the sides: the width is the line height, and the height is
    // the caption's advance.
    ASSERT_EQ(label.size(), QSize(h, w));
    const QImage image = Render(label);
    int top = w, bottom = 0;
    for (const auto& [x, y] : PixelsOf(image, Qt::black)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // The trailing spaces leave the ink near the start of the text. Ink only below the midpoint
    // shows that the text starts at the bottom and runs upwards.
    EXPECT_GT(top, w / 2) << "the caption starts at the bottom, (0, W)";
    EXPECT_LT(bottom, w);
}

TEST_F(Label3D, AutoSizeFitsTheCaption) {
    struct Case {
        const char* name;
        std::string caption;
        TAlignment alignment;
        QRect expected;
    };
    const Case cases[] = {
        {"left", "Hello", taLeftJustify, QRect(100, 10, Adv("Hello"), LineHeight())},
        {"right keeps the right edge", "Hello", taRightJustify,
         QRect(165 - Adv("Hello"), 10, Adv("Hello"), LineHeight())},
        {"empty caption keeps one line", "", taLeftJustify, QRect(100, 10, Adv(" "), LineHeight())},
        {"lone accelerator mark", "&", taLeftJustify, QRect(100, 10, Adv(" "), LineHeight())},
    };
    for (const Case& c : cases) {
        TmyLabel3D label;
        label.move(100, 10);
        // Every case starts from the default 65 by 17 at (100,10). Setting "x" first and then
        // restoring the geometry means only the last caption change is measured.
        ASSERT_EQ(label.size(), QSize(65, 17));
        label.SetAlignment(c.alignment);
        label.SetFont(test::FixedFont());
        label.SetCaption("x");
        label.setGeometry(100, 10, 65, 17);
        label.SetCaption(c.caption);
        EXPECT_EQ(label.geometry(), c.expected) << c.name;
    }
}

TEST_F(Label3D, EllipsesSwitchAutoSizeOffForGood) {
    TmyLabel3D label;
    ASSERT_TRUE(label.AutoSize());
    // Setting ellipses turns auto-size off, and setting them back to esNone does not turn it on
    // again.
    label.SetEllipsesStyle(esEnd);
    EXPECT_FALSE(label.AutoSize());
    label.SetEllipsesStyle(esNone);
    EXPECT_FALSE(label.AutoSize());
}

TEST_F(Label3D, LinkClickOpensTheAddressAndAlwaysFiresOnClick) {
    struct Case {
        const char* name;
        TLabelStyle style;
        std::string address;
        bool shellFails;
        std::vector<std::string> opened;
    };
    // An e-mail address opens with "mailto:" in front, and a web address opens as given. A plain
    // label or an empty address opens nothing. An exception from the shell is caught inside the
    // label.
    const Case cases[] = {
        {"e-mail", lsEMailAddress, "suporte@ordanix.com.br", false, {"mailto:suporte@ordanix.com.br"}},
        {"web", lsWWWAddress, "http://www.ordanix.com.br", false, {"http://www.ordanix.com.br"}},
        {"plain label", lsDefault, "http://www.ordanix.com.br", false, {}},
        {"no address", lsWWWAddress, "", false, {}},
        {"failure swallowed", lsWWWAddress, "http://x", true, {"http://x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> opened;
        platform::SetShellOpenHook([&](const std::string& address) {
            opened.push_back(address);
            if (c.shellFails)
                throw Exception("no program for it");
        });
        TmyLabel3D label;
        label.SetLabelStyle(c.style);
        label.SetAddress(c.address);
        int clicks = 0;
        // A wrong sender adds 100, so a count of exactly 1 also proves that the label itself was
        // passed.
        label.OnClick = [&](QObject* sender) { clicks += sender == &label ? 1 : 100; };
        QTest::mouseClick(&label, Qt::LeftButton);
        EXPECT_EQ(opened, c.opened) << c.name;
        EXPECT_EQ(clicks, 1) << c.name;
    }
}

// A double-click is one click and one double-click: the link opens once.
TEST_F(Label3D, DoubleClickOnALinkOpensItOnce) {
    std::vector<std::string> opened;
    platform::SetShellOpenHook([&](const std::string& address) { opened.push_back(address); });
    TmyLabel3D label;
    label.SetLabelStyle(lsWWWAddress);
    label.SetAddress("http://www.ordanix.com.br");
    int clicks = 0, doubleClicks = 0;
    label.OnClick = [&](QObject*) { ++clicks; };
    label.OnDblClick = [&](QObject*) { ++doubleClicks; };
    test::DoubleClick(label);
    EXPECT_EQ(opened, std::vector<std::string>{"http://www.ordanix.com.br"});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(Label3D, LinkHoverUnderlinesInRedAndRestoresOnLeave) {
    struct Case {
        TLabelStyle style;
        bool link;
    };
    // The plain label gets the same enter and exit events as a link label, but keeps its navy font
    // and the arrow cursor.
    for (const Case& c : {Case{lsWWWAddress, true}, Case{lsEMailAddress, true}, Case{lsDefault, false}}) {
        TmyLabel3D label;
        TFont font = test::FixedFont();
        font.Color = clNavy;
        label.SetFont(font);
        label.SetLabelStyle(c.style);
        std::vector<std::string> events;
        label.OnMouseEnter = [&](QObject*) { events.push_back("enter"); };
        label.OnMouseExit = [&](QObject*) { events.push_back("exit"); };

        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&label, &enter);
        EXPECT_EQ(label.Font().Color, c.link ? clRed : clNavy);
        EXPECT_EQ((label.Font().Style & fsUnderline) != 0, c.link);
        EXPECT_EQ(label.cursor().shape(), c.link ? Qt::PointingHandCursor : Qt::ArrowCursor);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&label, &leave);
        // Leaving must bring back the whole original font, colour and style alike.
        EXPECT_EQ(label.Font(), font);
        EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));
    }
}

TEST_F(Label3D, SettersRepaintOnlyOnChange) {
    struct Case {
        const char* name;
        std::function<void(TmyLabel3D&)> set;
        bool repaints;
    };
    // Each case starts from escapement 10, TextStyle tsRaised and Shift 1, which unchanged setters
    // must leave without a repaint. LabelStyle and Address never repaint.
    const Case cases[] = {
        {"Escapement unchanged", [](TmyLabel3D& l) { l.SetEscapement(10); }, false},
        {"Escapement 370 stores 10", [](TmyLabel3D& l) { l.SetEscapement(370); }, true},
        {"TextStyle unchanged", [](TmyLabel3D& l) { l.SetTextStyle(tsRaised); }, false},
        {"TextStyle changed", [](TmyLabel3D& l) { l.SetTextStyle(tsShadow); }, true},
        {"Shift unchanged", [](TmyLabel3D& l) { l.SetShift(1); }, false},
        {"Colored changed", [](TmyLabel3D& l) { l.SetColored(true); }, true},
        {"Border", [](TmyLabel3D& l) { l.SetBorder(false); }, true},
        {"LabelStyle", [](TmyLabel3D& l) { l.SetLabelStyle(lsWWWAddress); }, false},
        {"Address", [](TmyLabel3D& l) { l.SetAddress("http://x"); }, false},
    };
    for (const Case& c : cases) {
        TmyLabel3D label;
        label.SetCaption("Hello");
        label.SetEscapement(10);
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
        test::Settle(label);
        test::PaintCounter paints(label);
        c.set(label);
        // Settling after the setter lets queued paints reach the counter before it is read.
        test::Settle(label);
        EXPECT_EQ(paints.Count > 0, c.repaints) << c.name;
    }
    TmyLabel3D label;
    label.SetEscapement(10);
    label.SetEscapement(370);
    EXPECT_EQ(label.Escapement(), 10);
}

TEST_F(Label3D, LabelStyleSetWhileHoveringWaitsForTheNextEnter) {
    TmyLabel3D label;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&label, &enter);
    const TFont before = label.Font();
    // The hover styling comes only from an enter event, so changing the style while the mouse is
    // over the label leaves the font as it was.
    label.SetLabelStyle(lsWWWAddress);
    EXPECT_EQ(label.Font(), before);
}

TEST_F(Label3D, CentreAndBottomLayoutsDrawOneLineEvenWithWordWrap) {
    for (const TTextLayout layout : {tlCenter, tlBottom}) {
        auto label = Label(tsNone, 1);
        label->SetFont(test::FixedFont());
        label->SetWordWrap(true);
        label->SetLayout(layout);
        label->SetCaption("ab ab ab ab");
        // At the width of "ab ab", word wrap would split the caption, and the label is three lines
        // tall. The ink must still span less than one line, and with tlBottom it must start at two
        // line heights or below.
        label->resize(Adv("ab ab"), 3 * LineHeight());
        const Points ink = PixelsOf(Render(*label), Qt::black);
        ASSERT_FALSE(ink.empty());
        int top = 1000, bottom = 0;
        for (const auto& [x, y] : ink) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        EXPECT_LT(bottom - top, LineHeight()) << int(layout) << ": one line";
        if (layout == tlBottom) {
            EXPECT_GE(top, 2 * LineHeight()) << "at the bottom";
        }
    }
}
