#pragma once

#include <cstdint>
#include <string>

#include "components/GraphicControl.h"
#include "components/Graphics.h"

class QPainter;

namespace vadoveru::components {

enum TFillDirection : std::uint8_t { fdLeftToRight, fdRightToLeft };

// Number of colour bands, 1..255.
using TNumberOfColors = std::uint8_t;

// A backdrop filled with a horizontal gradient of solid vertical bands, with one line of caption
// text over it at (TextLeft, TextTop). Its mouse events are those of every windowless control.
class TNetGradient : public TGraphicControl {
    Q_OBJECT
public:
    explicit TNetGradient(QWidget* owner = nullptr);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value); // stored only; changes neither size nor drawing
    TColor BeginColor() const { return beginColor_; }
    void SetBeginColor(TColor value);
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor value);
    TFillDirection FillDirection() const { return fillDirection_; }
    void SetFillDirection(TFillDirection value);
    TNumberOfColors NumberOfColors() const { return numberOfColors_; }
    // Values below 1 are taken as 1 and values above 255 as 255.
    void SetNumberOfColors(int value);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& value);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    int TextTop() const { return textTop_; }
    void SetTextTop(int value);
    int TextLeft() const { return textLeft_; }
    void SetTextLeft(int value);

    // Paints the bands and the caption over the whole control.
    void DrawGradient(QPainter& surface) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawAtOnce();

    bool autoSize_ = false;
    TColor beginColor_ = clGray;
    TColor endColor_ = clBtnFace;
    TFillDirection fillDirection_ = fdLeftToRight;
    TNumberOfColors numberOfColors_ = 255;
    TFont font_;
    std::string caption_ = "TNetGradient";
    int textTop_ = 5;
    int textLeft_ = 12;
};

} // namespace vadoveru::components
