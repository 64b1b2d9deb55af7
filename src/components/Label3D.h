#pragma once

#include <cstdint>
#include <string>

#include "components/GraphicControl.h"
#include "components/Graphics.h"
#include "components/MarkedUpCaption.h"

class QPainter;

namespace vadoveru::components {

enum TTextStyle : std::uint8_t { tsNone, tsRaised, tsLightRaised, tsRecessed, tsHeavyRecessed, tsShadow };
enum TBorderType : std::uint8_t { btDefault, btRecessed, btRaised };
enum TLabelStyle : std::uint8_t { lsDefault, lsWWWAddress, lsEMailAddress };
enum TEllipsesStyle : std::uint8_t { esNone, esEnd, esPath };

// Brings an angle in degrees into 0..360: -1 gives 359, -360 gives 0, 361 gives 1, 720 gives 360.
int NormalizeEscapement(int degrees);

// Where a caption W wide and H high, turned counter-clockwise by angle (1..360 degrees), starts
// relative to its rectangle's top-left corner so that it stays inside, and the size it covers.
struct RotatedPlacement {
    int Dx = 0;
    int Dy = 0;
    int Width = 0;
    int Height = 0;
};
RotatedPlacement PlaceRotatedText(int angle, int w, int h);

// A windowless text label that draws shifted copies of its caption in shadow or highlight colours
// under the caption itself for a three-dimensional look. It can turn the caption by any angle, draw
// a border, act as a web or e-mail link, and interpret inline tags (Colored).
class TmyLabel3D : public TGraphicControl {
    Q_OBJECT
public:
    explicit TmyLabel3D(QWidget* owner = nullptr);

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    TPenStyle BorderPenStyle() const { return borderPenStyle_; }
    void SetBorderPenStyle(TPenStyle value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    bool Border() const { return border_; }
    void SetBorder(bool value);
    TBorderType BorderType() const { return borderType_; }
    void SetBorderType(TBorderType value);
    int Escapement() const { return escapement_; }
    void SetEscapement(int value);
    TTextStyle TextStyle() const { return textStyle_; }
    void SetTextStyle(TTextStyle value);
    TLabelStyle LabelStyle() const { return labelStyle_; }
    void SetLabelStyle(TLabelStyle value); // takes effect at the next enter or leave; no repaint
    const std::string& Address() const { return address_; }
    void SetAddress(const std::string& value);
    TEllipsesStyle EllipsesStyle() const { return ellipsesStyle_; }
    void SetEllipsesStyle(TEllipsesStyle value); // a style other than esNone switches AutoSize off
    int Shift() const { return shift_; }
    void SetShift(int value);
    bool Colored() const { return colored_; }
    void SetColored(bool value);

    // The plain label's properties. Changing Caption or Font re-measures when AutoSize is on.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;

    void Paint(QPainter& canvas);
    // Draws (canvas given) or, with DT_CALCRECT, measures the caption in r.
    void DrawCaption(QPainter* canvas, TRect& r, unsigned flags);
    // Opens the link (when it is one), then fires OnClick.
    void Click() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void AdjustBounds();
    void DrawPass(QPainter* canvas, const TFont& font, const std::string& text, TRect& r, unsigned flags,
                  TTagMode mode);
    void DrawRotatedCaption(QPainter* canvas, const TFont& font, const std::string& text, const TRect& r,
                            bool measuring);
    void FrameEdges(QPainter& canvas, const TRect& r, TColor topLeft, TColor bottomRight);

    TColor borderColor_ = clRed;
    TPenStyle borderPenStyle_ = psSolid;
    int borderWidth_ = 1;
    bool border_ = false;
    TBorderType borderType_ = btDefault;
    int escapement_ = 0;
    TTextStyle textStyle_ = tsRaised;
    TLabelStyle labelStyle_ = lsDefault;
    std::string address_;
    TEllipsesStyle ellipsesStyle_ = esNone;
    int shift_ = 1;
    bool colored_ = false;

    std::string caption_;
    TFont font_;
    TColor color_ = clBtnFace;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    bool autoSize_ = true;

    // The canvas pen keeps its attributes from one paint to the next; the border sets its colour.
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    TPenStyle penStyle_ = psSolid;

    const TColor shadowColor_ = clBtnShadow;
    const TColor highlightColor_ = clBtnHighlight;
    const TColor linkHoverColor_ = clRed;
    TColor savedFontColor_ = clWindowText;
};

} // namespace vadoveru::components
