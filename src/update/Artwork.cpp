/*
 * Draws the update form's pictures at run time with QPainter: small glossy state balls, a
 * tray-and-arrow header icon and a gradient background of any size.
 */
#include "update/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace vadoveru::update {
namespace {

QPixmap GlossyBall(const QColor& color) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre lies up and to the left of the ball's centre (8, 8), so the ball is
    // brightest there and darkens toward the lower right.
    QRadialGradient body(QPointF(6, 5), 10);
    body.setColorAt(0, color.lighter(170));
    body.setColorAt(0.6, color);
    body.setColorAt(1, color.darker(160));
    p.setPen(QPen(color.darker(200), 0.8));
    p.setBrush(body);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QLinearGradient shine(0, 2, 0, 8);
    shine.setColorAt(0, QColor(255, 255, 255, 200));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(QRectF(4, 2, 8, 5));
    return pm;
}

} // namespace

std::vector<QPixmap> StateImages() {
    // Five images, of which the first two are the same green, so two states look alike.
    return {GlossyBall(QColor(0, 170, 0)), GlossyBall(QColor(0, 170, 0)), GlossyBall(QColor(0, 90, 220)),
            GlossyBall(QColor(245, 140, 0)), GlossyBall(QColor(210, 0, 0))};
}

QPixmap HeaderIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A tray with a downward arrow: files arriving.
    p.setPen(QPen(QColor(40, 40, 120), 2));
    p.setBrush(QColor(200, 210, 240));
    p.drawRoundedRect(QRectF(3, 20, 26, 9), 2, 2);
    QPainterPath arrow;
    arrow.moveTo(12, 2);
    arrow.lineTo(20, 2);
    arrow.lineTo(20, 12);
    arrow.lineTo(26, 12);
    arrow.lineTo(16, 23);
    arrow.lineTo(6, 12);
    arrow.lineTo(12, 12);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0, 90, 0), 1.2));
    p.setBrush(QColor(30, 170, 60));
    p.drawPath(arrow);
    return pm;
}

QPixmap BodyBackground(int width, int height) {
    QPixmap pm(width, height);
    QPainter p(&pm);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(236, 242, 250));
    sky.setColorAt(1, QColor(196, 210, 232));
    p.fillRect(pm.rect(), sky);
    // Faint diagonal lines give the surface some texture.
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    // Starting at -height lets lines that begin left of the picture still cross it. Each runs at
    // 45 degrees from (x, height) to (x + height, 0), so with height 100 the first goes from
    // (-100, 100) to (0, 0).
    for (int x = -height; x < width; x += 14)
        p.drawLine(x, height, x + height, 0);
    return pm;
}

} // namespace vadoveru::update
