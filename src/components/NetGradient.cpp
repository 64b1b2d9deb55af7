/*
 * Every setter stores its value and then either schedules a repaint with update() or forces one at
 * once through DrawAtOnce. Each paint goes through DrawGradient, which fills the colour bands into
 * an off-screen image and writes the caption over it.
 */
#include "components/NetGradient.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "components/TextLayout.h"
#include "core/MulDiv.h"
#include "platform/QtText.h"
#include "platform/SystemColors.h"

namespace vadoveru::components {

TNetGradient::TNetGradient(QWidget* owner) : TGraphicControl(owner) {
    // The bands cover every pixel, so the background need not be cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(400, 25);
    font_.Style = fsBold;
}

void TNetGradient::SetAutoSize(bool value) {
    autoSize_ = value;
    update();
}

void TNetGradient::SetBeginColor(TColor value) {
    beginColor_ = value;
    DrawAtOnce();
}

void TNetGradient::SetEndColor(TColor value) {
    endColor_ = value;
    DrawAtOnce();
}

void TNetGradient::SetFillDirection(TFillDirection value) {
    if (value == fillDirection_)
        return;
    fillDirection_ = value;
    DrawAtOnce();
}

void TNetGradient::SetNumberOfColors(int value) {
    // Clamped before narrowing to uint8, so 300 becomes 255 instead of wrapping.
    numberOfColors_ = static_cast<TNumberOfColors>(std::clamp(value, 1, 255));
    update();
}

void TNetGradient::SetFont(const TFont& value) {
    if (&value == &font_)
        return;
    font_ = value;
    DrawAtOnce();
}

void TNetGradient::SetCaption(const std::string& value) {
    caption_ = value;
    DrawAtOnce();
}

void TNetGradient::SetTextTop(int value) {
    textTop_ = value;
    DrawAtOnce();
}

void TNetGradient::SetTextLeft(int value) {
    textLeft_ = value;
    DrawAtOnce();
}

// Qt draws only inside a paint event, so drawing at once is an immediate repaint.
void TNetGradient::DrawAtOnce() {
    repaint();
}

void TNetGradient::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawGradient(painter);
}

void TNetGradient::DrawGradient(QPainter& surface) const {
    const int w = width();
    const int h = height();
    const int n = numberOfColors_;
    // At least 1 by 1, so the image is valid even when the control has no area.
    QImage bands(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);

    // Right to left is left to right with the colours swapped: band 0 stays at the left edge.
    const bool leftToRight = fillDirection_ == fdLeftToRight;
    const QColor s = platform::ToQColor(leftToRight ? beginColor_ : endColor_);
    const QColor f = platform::ToQColor(leftToRight ? endColor_ : beginColor_);
    const int dR = f.red() - s.red();
    const int dG = f.green() - s.green();
    const int dB = f.blue() - s.blue();

    {
        // This painter lives only in this scope, so its fills are finished before the image is
        // drawn.
        QPainter painter(&bands);
        for (int i = 0; i < n; ++i) {
            // With w 400 and n 4 the bands span 0-100, 100-200, 200-300 and 300-400.
            const int left = MulDiv(i, w, n);
            const int right = MulDiv(i + 1, w, n);
            QColor colour = s;
            // Band i gets i/(n-1) of the difference, so the last band has exactly the finish
            // colour. A single band keeps the start colour, which avoids dividing by zero.
            if (n >= 2)
                colour = QColor(s.red() + MulDiv(i, dR, n - 1), s.green() + MulDiv(i, dG, n - 1),
                                s.blue() + MulDiv(i, dB, n - 1));
            // With more bands than pixels, some bands are empty and are skipped.
            if (right > left)
                painter.fillRect(left, 0, right - left, h, colour);
        }
    }
    surface.drawImage(0, 0, bands);
    TextOut(surface, font_, textLeft_, textTop_, ToQString(caption_));
}

} // namespace vadoveru::components
