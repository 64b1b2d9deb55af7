#pragma once

#include <QWidget>
#include <cstdint>

#include "components/Graphics.h"
#include "core/Exception.h"

class QImage;
class QPainter;

namespace vadoveru::components {

// The framework's error for an operation a control refuses.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

enum TGaugeKind : std::uint8_t { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
enum TBorderStyle : std::uint8_t { bsNone, bsSingle };

// x * 100 / z truncated toward zero; 0 when z is 0.
int PercentOfRange(std::int64_t x, std::int64_t z);
// size * (percent * 0.01) truncated toward zero.
int PartOfSize(int percent, int size);

// A progress indicator: a bar, a pie, a needle or text only, with the percentage written over it in
// the inverse of the colours below. Every paint is composed off screen and copied in one piece.
class TGauge : public QWidget {
    Q_OBJECT
public:
    explicit TGauge(QWidget* owner = nullptr);

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor value);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& value);
    TGaugeKind Kind() const { return kind_; }
    void SetKind(TGaugeKind value);
    int MinValue() const { return minValue_; }
    void SetMinValue(int value); // EInvalidOperation above MaxValue
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value); // EInvalidOperation below MinValue
    int Progress() const { return progress_; }
    void SetProgress(int value); // clamped to MinValue..MaxValue
    bool ShowText() const { return showText_; }
    void SetShowText(bool value);

    int FilledPercent() const;

    // The gauge as it appears on the screen.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawKind(QPainter& painter, const TRect& p) const;
    void DrawBar(QPainter& painter, const TRect& p) const;
    void DrawPie(QPainter& painter, const TRect& p) const;
    void DrawNeedle(QPainter& painter, const TRect& p) const;
    void DrawPercentage(QImage& image, const TRect& p) const;

    TColor backColor_ = clWhite;
    TBorderStyle borderStyle_ = bsSingle;
    TColor color_ = clBtnFace;
    TColor foreColor_ = clBlack;
    TFont font_;
    TGaugeKind kind_ = gkHorizontalBar;
    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
    bool showText_ = true;
};

} // namespace vadoveru::components
