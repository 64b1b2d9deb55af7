#pragma once

// Helpers for looking at what a component painted.
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFontInfo>
#include <QImage>
#include <QObject>
#include <QTest>
#include <QWidget>
#include <set>
#include <utility>

#include "components/Graphics.h"

namespace vadoveru::test {

// A font installed on every machine, so that measured text does not depend on font substitution.
inline components::TFont FixedFont(int height = 20, components::TFontStyles style = 0) {
    components::TFont font;
    font.Name = "DejaVu Sans";
    font.Height = height;
    font.Style = style;
    font.Color = clBlack;
    return font;
}

inline bool FixedFontInstalled() {
    return QFontInfo(FixedFont().ToQFont()).family() == QStringLiteral("DejaVu Sans");
}

// The widget's own painting (and its children's) over a plain background.
inline QImage Render(QWidget& widget, QColor background = Qt::white) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

using Points = std::set<std::pair<int, int>>;

inline Points PixelsOf(const QImage& image, QColor color) {
    Points points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == color)
                points.emplace(x, y);
    return points;
}

inline Points Moved(const Points& points, int dx, int dy) {
    Points out;
    for (const auto& [x, y] : points)
        out.emplace(x + dx, y + dy);
    return out;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

// Lets pending events run until the widget has stopped being painted for a moment.
inline void Settle(QWidget& widget) {
    PaintCounter paints(widget);
    for (int round = 0; round < 20; ++round) {
        const int before = paints.Count;
        QTest::qWait(20);
        if (paints.Count == before)
            return;
    }
}

} // namespace vadoveru::test
