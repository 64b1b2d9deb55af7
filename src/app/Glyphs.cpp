/*
 * Draws the buttons' icons at run time instead of loading image files. Each function asks Canvas
 * for a transparent square pixmap and paints on it with antialiasing. It fills vector shapes and
 * then outlines them in a darker pen or black, and wraps the result in a QIcon.
 */
#include "app/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vadoveru::app {
namespace {

// A new QPixmap's contents are undefined until filled, so the transparent fill leaves only the
// painted shape visible around the icon.
QPixmap Canvas(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QIcon ContinueGlyph() {
    QPixmap pm = Canvas(24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // Traced from the shaft's top-left corner: the shaft runs from x 3 to 12 between y 9 and 15,
    // and the head spans y 3 to 21 with its tip at (21, 12), the middle of the 24-pixel canvas.
    arrow.moveTo(3, 9);
    arrow.lineTo(12, 9);
    arrow.lineTo(12, 3);
    arrow.lineTo(21, 12);
    arrow.lineTo(12, 21);
    arrow.lineTo(12, 15);
    arrow.lineTo(3, 15);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0, 150, 0));
    p.setPen(QPen(QColor(0, 90, 0), 1));
    p.drawPath(arrow);
    return QIcon(pm);
}

QIcon ExitGlyph() {
    QPixmap pm = Canvas(24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
    // Two corner-to-corner strokes 5 pixels in from each edge form the cross; round caps soften
    // their ends.
    p.drawLine(5, 5, 19, 19);
    p.drawLine(19, 5, 5, 19);
    return QIcon(pm);
}

QIcon WarningGlyph() {
    QPixmap pm = Canvas(22);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(11, 1);
    triangle.lineTo(21, 20);
    triangle.lineTo(1, 20);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(255, 210, 0));
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(triangle);
    p.setPen(QPen(Qt::black, 2));
    // The exclamation mark sits on the triangle's axis x 11: a bar from y 7 to 13 and a dot at y
    // 17, above the base at y 20.
    p.drawLine(11, 7, 11, 13);
    p.drawPoint(11, 17);
    return QIcon(pm);
}

} // namespace vadoveru::app
