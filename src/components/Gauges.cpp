/*
 * Draws a progress gauge as a horizontal or vertical bar, a pie, a needle or a bare background,
 * with an optional percentage written over it. Each paint builds a new picture: the gauge kind is
 * drawn with QPainter on its own black image and XORed onto a black base, so the base takes the
 * kind's colours. The text is then XORed on top, so it shows inverted over whatever lies beneath.
 * The setters keep MinValue ≤ Progress ≤ MaxValue and trigger a redraw. FilledPercent turns
 * Progress into the whole percentage that every drawing routine works from.
 */
#include "components/Gauges.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "platform/SystemColors.h"

namespace vadoveru::components {
namespace {

// Fills from (left, top) up to, not including, (right, bottom).
void FillRect(QPainter& painter, int left, int top, int right, int bottom, TColor color) {
    // An empty or inverted range draws nothing, so callers may pass zero or negative extents.
    if (right > left && bottom > top)
        painter.fillRect(left, top, right - left, bottom - top, platform::ToQColor(color));
}

// The box a platform ellipse with these corners covers: right and bottom are outside.
QRect EllipseBox(int left, int top, int right, int bottom) {
    // One is taken off each size because Right and Bottom lie outside the box. For example,
    // corners (0,0) and (100,50) give QRect(0,0,99,49).
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

// Angle in degrees, counter-clockwise from three o'clock, of the ray from the box's centre
// through the point, in the ellipse's own terms.
double EllipseAngle(const QRect& box, double x, double y) {
    // Both offsets are divided by the radii, so the point is measured on a unit circle. The y
    // offset is negated because screen y grows downward. Radii are floored at 0.5 so a box of zero
    // size does not divide by zero. Example: for QRect(0,0,99,49) the centre is (49.5,24.5), and
    // the point (49.5,0) gives 90.
    const QPointF c = QRectF(box).center();
    const double rx = std::max(box.width() / 2.0, 0.5);
    const double ry = std::max(box.height() / 2.0, 0.5);
    return std::atan2(-(y - c.y()) / ry, (x - c.x()) / rx) * 180.0 / std::numbers::pi;
}

// A slice running counter-clockwise from the ray through `from` to the ray through `to`; the
// whole ellipse when the two rays meet.
void Pie(QPainter& painter, const QRect& box, QPointF from, QPointF to) {
    const double start = EllipseAngle(box, from.x(), from.y());
    // fmod keeps the sign of its first argument, so a negative difference becomes a positive
    // counter-clockwise span by adding 360. For example, start 90 and end 0 give -90, then 270.
    // The same step turns coinciding rays (span about 0) into a full 360.
    double span = std::fmod(EllipseAngle(box, to.x(), to.y()) - start, 360.0);
    if (span <= 1e-9)
        span += 360.0;
    // drawPie takes angles in sixteenths of a degree, hence the factor 16, rounded half to even.
    painter.drawPie(box, RoundHalfEven(start * 16), RoundHalfEven(span * 16));
}

// A one-pixel line in the pen's colour from (x1, y1) toward (x2, y2); the end point itself is left
// out, as the platform's line drawing does.
void LineTo(QPainter& painter, int x1, int y1, int x2, int y2) {
    // This is Bresenham's integer line algorithm. err tracks the distance to the ideal line, with
    // dy negative so that one error term serves both axes.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    QPolygon points;
    // The loop ends when (x1,y1) reaches the end point before it is added, so the end pixel is
    // never drawn. A zero-length line draws no points at all.
    while (x1 != x2 || y1 != y2) {
        points << QPoint(x1, y1);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
    painter.drawPoints(points);
}

// Combines src into dst pixel by pixel with exclusive-or.
void XorInto(QImage& dst, const QImage& src) {
    for (int y = 0; y < dst.height(); ++y) {
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < dst.width(); ++x)
            d[x] = ((d[x] ^ s[x]) & 0x00FFFFFFu) | 0xFF000000u;
    }
}

QImage BlackImage(QSize size) {
    // The image is at least 1×1 so a zero-sized widget still yields a paintable image.
    // Format_RGB32 makes each scanline a QRgb array, which XorInto relies on.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

} // namespace

// The inputs are 64-bit, so differences between int extremes do not overflow. The result truncates
// toward zero: x=25 and z=200 give 12, not 13. A zero range yields 0 rather than dividing by zero.
int PercentOfRange(std::int64_t x, std::int64_t z) {
    if (z == 0)
        return 0;
    return static_cast<int>(static_cast<double>(x) * 100.0 / static_cast<double>(z));
}

int PartOfSize(int percent, int size) {
    // For example, percent 50 with size 99 gives 49.
    return static_cast<int>(size * (percent * 0.01));
}

TGauge::TGauge(QWidget* owner) : QWidget(owner) {
    // Picture covers every pixel of the widget, so Qt need not clear the background before
    // paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
}

void TGauge::SetBackColor(TColor value) {
    if (value == backColor_)
        return;
    backColor_ = value;
    // repaint draws at once. SetColor and SetFont call update instead, which only schedules a
    // paint and skips the equality check.
    repaint();
}

void TGauge::SetBorderStyle(TBorderStyle value) {
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    repaint();
}

void TGauge::SetColor(TColor value) {
    color_ = value;
    update();
}

void TGauge::SetForeColor(TColor value) {
    if (value == foreColor_)
        return;
    foreColor_ = value;
    repaint();
}

void TGauge::SetFont(const TFont& value) {
    font_ = value;
    update();
}

void TGauge::SetKind(TGaugeKind value) {
    if (value == kind_)
        return;
    kind_ = value;
    repaint();
}

void TGauge::SetShowText(bool value) {
    if (value == showText_)
        return;
    showText_ = value;
    repaint();
}

void TGauge::SetMinValue(int value) {
    if (value == minValue_)
        return;
    // A value equal to MaxValue is allowed; the range is then zero and FilledPercent is 0.
    if (value > maxValue_)
        throw EInvalidOperation("Value must be between -2147483647 and " +
                                std::to_string(static_cast<std::int64_t>(maxValue_) - 1));
    minValue_ = value;
    // Progress is raised into the new range. For example, with progress 10, SetMinValue(20) makes
    // it 20.
    progress_ = std::max(progress_, value);
    repaint();
}

void TGauge::SetMaxValue(int value) {
    if (value == maxValue_)
        return;
    if (value < minValue_)
        throw EInvalidOperation("Value must be between " +
                                std::to_string(static_cast<std::int64_t>(minValue_) + 1) + " and 2147483647");
    maxValue_ = value;
    // Progress is lowered into the new range. For example, with progress 90, SetMaxValue(50) makes
    // it 50.
    progress_ = std::min(progress_, value);
    repaint();
}

void TGauge::SetProgress(int value) {
    // The value is clamped first, so an out-of-range value is stored as the nearest bound rather
    // than rejected.
    value = std::clamp(value, minValue_, maxValue_);
    if (value == progress_)
        return;
    const int before = FilledPercent();
    progress_ = value;
    // A redraw happens only when the whole percentage changes. With range 0..1000, moving from 500
    // to 504 stays at 50% and is stored without a repaint.
    if (FilledPercent() != before)
        repaint();
}

int TGauge::FilledPercent() const {
    // Both differences are taken in 64 bits, since maxValue_ - minValue_ can exceed int when the
    // bounds have opposite signs.
    return PercentOfRange(static_cast<std::int64_t>(progress_) - minValue_,
                          static_cast<std::int64_t>(maxValue_) - minValue_);
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

// The drawing area p is the client area, inside a one-pixel black frame for bsSingle.
QImage TGauge::Picture() const {
    // The base image starts black, so XORing the kind image onto it copies the kind image exactly.
    QImage picture = BlackImage(size());
    const TRect p =
        borderStyle_ == bsSingle ? TRect{1, 1, width() - 1, height() - 1} : TRect{0, 0, width(), height()};
    // The kind is drawn on a separate image because QPainter cannot XOR. XorInto does the
    // combining pixel by pixel.
    QImage kind = BlackImage(size());
    {
        QPainter painter(&kind);
        DrawKind(painter, p);
    }
    XorInto(picture, kind);
    if (showText_)
        DrawPercentage(picture, p);
    return picture;
}

void TGauge::DrawKind(QPainter& painter, const TRect& p) const {
    switch (kind_) {
    case gkText:
        // gkText shows only the background colour; the percentage, if any, is added later by
        // Picture.
        FillRect(painter, p.Left, p.Top, p.Right, p.Bottom, backColor_);
        break;
    case gkHorizontalBar:
    case gkVerticalBar:
        DrawBar(painter, p);
        break;
    case gkPie:
        DrawPie(painter, p);
        break;
    case gkNeedle:
        DrawNeedle(painter, p);
        break;
    }
}

void TGauge::DrawBar(QPainter& painter, const TRect& p) const {
    // Here w and h are one larger than the TRect extents. For a 100×20 bsSingle gauge, p is
    // {1,1,99,19}, so w=99 and h=19.
    const int w = p.Right - p.Left + 1;
    const int h = p.Bottom - p.Top + 1;
    FillRect(painter, p.Left, p.Top, p.Right, p.Bottom, backColor_);
    if (kind_ == gkHorizontalBar) {
        // The horizontal fill ends at x = f. At 50% that is PartOfSize(50,99)=49, filling columns
        // 1 to 48.
        const int f = std::min(PartOfSize(FilledPercent(), w), w);
        if (f > 0)
            FillRect(painter, p.Left, p.Top, f, h, foreColor_);
    } else {
        // The vertical bar grows up from y = h. f is capped at h-1, so at 100% with h=19 rows 1 to
        // 18 are filled. At 50%, f=9 fills rows 10 to 18.
        int f = PartOfSize(FilledPercent(), h);
        if (f >= h)
            f = h - 1;
        FillRect(painter, p.Left, h - f, w, h, foreColor_);
    }
}

void TGauge::DrawPie(QPainter& painter, const TRect& p) const {
    // With a frame, w and h still reach one pixel past p.Left's offset, so they serve as the
    // ellipse's right and bottom corners.
    const int extra = borderStyle_ == bsSingle ? 1 : 0;
    const int w = p.Right - p.Left + extra;
    const int h = p.Bottom - p.Top + extra;
    FillRect(painter, p.Left, p.Top, p.Right, p.Bottom, color_);
    const QRect box = EllipseBox(p.Left, p.Top, w, h);
    painter.setPen(QPen(platform::ToQColor(foreColor_), 1));
    painter.setBrush(platform::ToQColor(backColor_));
    painter.drawEllipse(box);
    const int percent = FilledPercent();
    if (percent <= 0)
        return;
    const int mx = w / 2;
    const int my = h / 2;
    // At 0% a is π/2, which puts the start point at (mx,0), straight up. At 25% a=π gives (2mx,my)
    // at three o'clock, so Pie fills the quarter from there counter-clockwise to the top. At 50%
    // the point is at the bottom, giving the right half. At 100% the point returns to the top, and
    // Pie fills the whole ellipse.
    const double a = (percent / 50.0 + 0.5) * std::numbers::pi;
    painter.setBrush(platform::ToQColor(foreColor_));
    Pie(painter, box, QPointF(RoundHalfEven(mx * (1 - std::cos(a))), RoundHalfEven(my * (1 - std::sin(a)))),
        QPointF(mx, 0));
}

void TGauge::DrawNeedle(QPainter& painter, const TRect& p) const {
    const int extra = borderStyle_ == bsSingle ? 1 : 0;
    const int w = p.Right - p.Left + extra;
    const int h = p.Bottom - p.Top + extra;
    FillRect(painter, p.Left, p.Top, p.Right, p.Bottom, color_);
    const QPen pen(platform::ToQColor(foreColor_), 1);
    painter.setPen(pen);
    painter.setBrush(platform::ToQColor(backColor_));
    // The ellipse box is 2h-1 tall, so only its upper half falls inside the widget. The pie runs
    // counter-clockwise from the right end of the base row to its left end, which gives a
    // half-disc.
    Pie(painter, EllipseBox(p.Left, p.Top, w, 2 * h - 1), QPointF(p.Left + w, p.Bottom - 1),
        QPointF(p.Left, p.Bottom - 1));
    // This closes the half-disc along row p.Bottom; LineTo leaves out the last pixel.
    LineTo(painter, p.Left, p.Bottom, p.Left + w, p.Bottom);
    const int percent = FilledPercent();
    if (percent <= 0)
        return;
    // The needle goes from (half, p.Bottom-1) to a point on the arc. At 0% that point is (0,
    // p.Bottom-1), at the left. At 50% it is (half, 0), straight up. At 100% it is (2·half,
    // p.Bottom-1), at the right.
    const double a = percent / 100.0 * std::numbers::pi;
    // half is measured from width(), not from the drawing area.
    const int half = width() / 2;
    LineTo(painter, half, p.Bottom - 1, RoundHalfEven((1 - std::cos(a)) * half),
           RoundHalfEven((1 - std::sin(a)) * (p.Bottom - 1)));
}

// White text on black, combined by exclusive-or: it shows in the inverse of whatever lies below.
// The text is drawn without smoothing so that every pixel of it is either inverted or untouched.
void TGauge::DrawPercentage(QImage& image, const TRect& p) const {
    const QString text = QString::number(FilledPercent()) + u'%';
    QFont font = font_.ToQFont();
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    // The text is centred within the size of p. For example, p {1,1,99,19} and an advance of 20
    // give x = (99-20)/2 = 39.
    const int x = (p.Right - p.Left + 1 - fm.horizontalAdvance(text)) / 2;
    const int y = (p.Bottom - p.Top + 1 - fm.height()) / 2;
    QImage layer = BlackImage(image.size());
    {
        QPainter painter(&layer);
        // Clipping to p keeps the text off the one-pixel frame.
        painter.setClipRect(p.ToQRect());
        painter.setFont(font);
        painter.setPen(Qt::white);
        // drawText takes a baseline, so the ascent is added to put the text's top at y.
        painter.drawText(QPoint(x, y + fm.ascent()), text);
    }
    XorInto(image, layer);
}

} // namespace vadoveru::components
