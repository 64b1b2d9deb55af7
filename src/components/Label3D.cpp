/*
 * Draws a caption with optional raised, recessed or shadowed copies, a border, rotation and
 * hyperlink behaviour. Paint fills the background, draws the border, then calls DrawCaption.
 * DrawCaption builds the text flags, draws the offset copies, then the main text. Each pass goes
 * through DrawPass, which picks rotated, plain or colour-marked drawing. AdjustBounds reuses
 * DrawCaption with a null canvas and DT_CALCRECT to measure the caption. For link label styles,
 * entering and leaving the control restyle the font, and Click opens the address through the
 * shell.
 */
#include "components/Label3D.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "components/TextLayout.h"
#include "platform/Application.h"
#include "platform/QtText.h"
#include "platform/Shell.h"
#include "platform/SystemColors.h"

namespace vadoveru::components {
namespace {

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// x truncated toward zero. A product that is mathematically whole but comes out of sin or cos a hair
// short of it (49.99999999999999 for sin 30° × 100) counts as that whole number.
int Truncate(double x) {
    constexpr double tolerance = 1e-6;
    // The tolerance is added away from zero, so it works for negative products as well.
    return static_cast<int>(x + std::copysign(tolerance, x));
}

// A line that stops one pixel short of its end point, as the platform draws lines. The border's
// lines are all horizontal or vertical.
void LineTo(QPainter& canvas, int x1, int y1, int x2, int y2) {
    // A zero-length line draws nothing.
    if (x1 == x2 && y1 == y2)
        return;
    const int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
    const int sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    // The end is pulled back one pixel along each axis that moves. For example, (0,0) to (10,0)
    // draws x from 0 to 9.
    canvas.drawLine(x1, y1, x2 - sx, y2 - sy);
}

} // namespace

// The result lies in 0..360. Examples: -90 gives 270 and -360 gives 0. 370 gives 10, and 720 gives
// 360 rather than 0. Values from 0 to 360 pass through unchanged.
int NormalizeEscapement(int degrees) {
    if (degrees < 0) {
        const int rest = degrees % 360;
        return rest == 0 ? 0 : rest + 360;
    }
    if (degrees > 360) {
        const int rest = degrees % 360;
        return rest == 0 ? 360 : rest;
    }
    return degrees;
}

// Dx and Dy are where the unrotated text's origin goes, relative to the top-left of the rotated
// bounding box. Width and Height are that box's size. Example: angle 90, w=40, h=12 gives Dx=0 and
// Dy=40, with Width=12 and Height=40. Angle 180 gives Dx=40, Dy=12, Width=40 and Height=12.
RotatedPlacement PlaceRotatedText(int angle, int w, int h) {
    const double a = Radians(angle);
    RotatedPlacement p;
    if (angle <= 90) {
        p.Dy = Truncate(std::sin(a) * w);
    } else if (angle <= 180) {
        p.Dx = Truncate(-std::cos(a) * w);
        p.Dy = Truncate(std::sin(a) * w + std::cos(Radians(180 - angle)) * h);
    } else if (angle <= 270) {
        p.Dx = Truncate(-std::cos(a) * w + std::sin(Radians(angle - 180)) * h);
        p.Dy = Truncate(std::sin(Radians(270 - angle)) * h);
    } else {
        p.Dx = Truncate(std::sin(Radians(360 - angle)) * h);
    }
    p.Width = std::abs(Truncate(std::cos(a) * w)) + std::abs(Truncate(std::sin(a) * h));
    p.Height = std::abs(Truncate(std::sin(a) * w)) + std::abs(Truncate(std::cos(a) * h));
    return p;
}

TmyLabel3D::TmyLabel3D(QWidget* owner) : TGraphicControl(owner) {
    resize(65, 17);
    font_.Name = "Arial";
}

void TmyLabel3D::SetBorderColor(TColor value) {
    // penColor_ is also overwritten while painting: Paint resets it from borderColor_, and
    // FrameEdges switches it between edge colours.
    borderColor_ = value;
    penColor_ = value;
    update();
}

void TmyLabel3D::SetBorderPenStyle(TPenStyle value) {
    borderPenStyle_ = value;
    penStyle_ = value;
    update();
}

void TmyLabel3D::SetBorderWidth(int value) {
    borderWidth_ = value;
    penWidth_ = value;
    update();
}

void TmyLabel3D::SetBorder(bool value) {
    border_ = value;
    update();
}

void TmyLabel3D::SetBorderType(TBorderType value) {
    if (value == borderType_)
        return;
    borderType_ = value;
    update();
}

void TmyLabel3D::SetEscapement(int value) {
    if (value == escapement_)
        return;
    // The raw value is compared before normalising. Setting 370 while the escapement is 10 still
    // stores 10 and schedules a paint.
    escapement_ = NormalizeEscapement(value);
    update();
}

void TmyLabel3D::SetTextStyle(TTextStyle value) {
    if (value == textStyle_)
        return;
    textStyle_ = value;
    update();
}

void TmyLabel3D::SetLabelStyle(TLabelStyle value) {
    // There is no repaint because the label style changes only hover and click behaviour.
    labelStyle_ = value;
}

void TmyLabel3D::SetAddress(const std::string& value) {
    address_ = value;
}

void TmyLabel3D::SetEllipsesStyle(TEllipsesStyle value) {
    if (value == ellipsesStyle_)
        return;
    // Enabling an ellipsis switches AutoSize off first. Switching back to esNone leaves AutoSize
    // as it is.
    if (value != esNone)
        SetAutoSize(false);
    ellipsesStyle_ = value;
    update();
}

void TmyLabel3D::SetShift(int value) {
    if (value == shift_)
        return;
    shift_ = value;
    update();
}

void TmyLabel3D::SetColored(bool value) {
    if (value == colored_)
        return;
    colored_ = value;
    update();
}

void TmyLabel3D::SetCaption(const std::string& value) {
    caption_ = value;
    // Bounds are refitted before the paint is scheduled, so the paint uses the new size.
    AdjustBounds();
    update();
}

void TmyLabel3D::SetFont(const TFont& value) {
    font_ = value;
    AdjustBounds();
    update();
}

void TmyLabel3D::SetColor(TColor value) {
    color_ = value;
    update();
}

void TmyLabel3D::SetAlignment(TAlignment value) {
    alignment_ = value;
    update();
}

void TmyLabel3D::SetLayout(TTextLayout value) {
    layout_ = value;
    update();
}

void TmyLabel3D::SetWordWrap(bool value) {
    wordWrap_ = value;
    update();
}

void TmyLabel3D::SetTransparent(bool value) {
    transparent_ = value;
    update();
}

void TmyLabel3D::SetShowAccelChar(bool value) {
    showAccelChar_ = value;
    update();
}

void TmyLabel3D::SetAutoSize(bool value) {
    autoSize_ = value;
    // There is no repaint here. AdjustBounds resizes only when AutoSize is now on.
    AdjustBounds();
}

// Fits the label to its caption: the width and height become the measured rectangle's right and
// bottom; right-aligned labels keep their right edge.
void TmyLabel3D::AdjustBounds() {
    if (!autoSize_)
        return;
    TRect r{0, 0, width(), height()};
    // The measuring rectangle starts at the current size. Only the final pass receives r itself,
    // so offset copies do not change the measured size.
    DrawCaption(nullptr, r, DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0));
    int left = x();
    // Example: x=10, width 65 and a measured width of 40 give left = 10 + 25 = 35, so the right
    // edge stays at 75.
    if (alignment_ == taRightJustify)
        left += width() - r.Right;
    setGeometry(left, y(), r.Right, r.Bottom);
}

void TmyLabel3D::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    Paint(canvas);
}

void TmyLabel3D::Paint(QPainter& canvas) {
    if (!transparent_)
        canvas.fillRect(rect(), platform::ToQColor(color_));
    // The border is skipped when it is off or its width is zero or less.
    if (border_ && borderWidth_ > 0) {
        // penColor_ is reset because a previous FrameEdges call leaves it at its bottom-right
        // colour.
        penColor_ = borderColor_;
        switch (borderType_) {
        case btDefault:
            canvas.setPen(QPen(platform::ToQColor(penColor_), penWidth_, ToQtPenStyle(penStyle_)));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(0, 0, width() - 1, height() - 1);
            break;
        case btRecessed:
            // Recessed puts gray on the top and left edges and white on the bottom and right;
            // raised swaps them.
            FrameEdges(canvas, {0, 0, width() - 1, height() - 1}, RGB(128, 128, 128), RGB(255, 255, 255));
            break;
        case btRaised:
            FrameEdges(canvas, {0, 0, width() - 1, height() - 1}, RGB(255, 255, 255), RGB(128, 128, 128));
            break;
        }
    }
    unsigned flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0);
    flags |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    TRect r{0, 0, width(), height()}; // the border does not narrow the text area
    DrawCaption(&canvas, r, flags);
}

// The top and left edges start at the top-left corner, and the bottom and right edges start at the
// bottom-right corner. With one-pixel lines that stop short, the top-right and bottom-left corner
// pixels stay unpainted.
void TmyLabel3D::FrameEdges(QPainter& canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
    penColor_ = topLeft;
    canvas.setPen(QPen(platform::ToQColor(penColor_), penWidth_, ToQtPenStyle(penStyle_)));
    LineTo(canvas, r.Left, r.Top, r.Right, r.Top);
    LineTo(canvas, r.Left, r.Top, r.Left, r.Bottom);
    penColor_ = bottomRight;
    canvas.setPen(QPen(platform::ToQColor(penColor_), penWidth_, ToQtPenStyle(penStyle_)));
    LineTo(canvas, r.Right, r.Bottom, r.Right, r.Top);
    LineTo(canvas, r.Right, r.Bottom, r.Left, r.Bottom);
}

void TmyLabel3D::DrawCaption(QPainter* canvas, TRect& r, unsigned flags) {
    // The caption is copied so the padding below never changes the stored caption.
    std::string text = caption_;
    // An empty caption, or a lone accelerator mark, still measures one line high.
    if ((flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == "&")))
        text += ' ';
    if (!showAccelChar_)
        flags |= DT_NOPREFIX;
    if (ellipsesStyle_ == esEnd)
        flags |= DT_END_ELLIPSIS;
    else if (ellipsesStyle_ == esPath)
        flags |= DT_PATH_ELLIPSIS;
    // Vertical layout applies only to unrotated text. Centre and bottom also force a single line.
    if (escapement_ == 0) {
        if (layout_ == tlCenter)
            flags |= DT_VCENTER | DT_SINGLELINE;
        else if (layout_ == tlBottom)
            flags |= DT_BOTTOM | DT_SINGLELINE;
    }

    // Each copy recolours this font, and the main pass then restores font_'s colour, or clGrayText
    // when the control is disabled.
    TFont font = font_;
    // The copy is offset on both axes. shift_ 1 moves it one pixel down and right, and -shift_ one
    // pixel up and left. Copies are drawn before the main text, so the main text ends up on top.
    auto copy = [&](int offset, TColor color, TTagMode mode) {
        TRect moved = r.Moved(offset, offset);
        font.Color = color;
        DrawPass(canvas, font, text, moved, flags, mode);
    };
    switch (textStyle_) {
    case tsNone:
        break;
    case tsRaised:
        copy(shift_, borderColor_, TTagMode::Darken);
        break;
    case tsLightRaised:
        copy(shift_, shadowColor_, TTagMode::Darken);
        copy(-shift_, highlightColor_, TTagMode::Lighten);
        break;
    case tsRecessed:
        copy(shift_, highlightColor_, TTagMode::Lighten);
        break;
    case tsHeavyRecessed:
        copy(shift_, highlightColor_, TTagMode::Lighten);
        copy(-shift_, shadowColor_, TTagMode::Darken);
        break;
    case tsShadow:
        copy(shift_, shadowColor_, TTagMode::Darken);
        break;
    }
    font.Color = isEnabled() ? font_.Color : clGrayText;
    DrawPass(canvas, font, text, r, flags, TTagMode::Exact);
}

void TmyLabel3D::DrawPass(QPainter* canvas, const TFont& font, const std::string& text, TRect& r,
                          unsigned flags, TTagMode mode) {
    // mode only matters for colour-marked captions.
    const bool measuring = (flags & DT_CALCRECT) != 0;
    if (escapement_ != 0) {
        DrawRotatedCaption(canvas, font, text, r, measuring);
    } else if (!colored_) {
        // A null canvas makes DrawText measure without drawing.
        DrawText(measuring ? nullptr : canvas, font, text, r, flags);
    } else if (!measuring && canvas) {
        TCaptionCanvas marked{canvas, font};
        DrawMarkedUpCaption(marked, r, font.Color, mode, text, alignment_, layout_);
    }
}

void TmyLabel3D::DrawRotatedCaption(QPainter* canvas, const TFont& font, const std::string& text,
                                    const TRect& r, bool measuring) {
    const QString caption = ToQString(text);
    // Placement is measured with font_, not the pass font. Copies differ only in colour, so every
    // pass gets the same box.
    const QFont measured = font_.ToQFont();
    const RotatedPlacement place =
        PlaceRotatedText(escapement_, TextWidth(measured, caption), QFontMetrics(measured).height());
    int left = r.Left + place.Dx;
    const int top = r.Top + place.Dy;
    // With AutoSize on, the control takes the rotated box's size, even during a paint. The size
    // check avoids resizing when it already matches.
    if (autoSize_) {
        if (size() != QSize(place.Width, place.Height))
            resize(place.Width, place.Height);
    } else if (alignment_ == taCenter) {
        left += (width() - place.Width) / 2;
    } else if (alignment_ == taRightJustify) {
        left += width() - place.Width;
    }
    // A measuring pass ends here, after any resize.
    if (measuring || !canvas)
        return;
    canvas->save();
    canvas->translate(left, top);
    canvas->rotate(-escapement_); // counter-clockwise on the screen
    TextOut(*canvas, font, 0, 0, caption);
    canvas->restore();
}

void TmyLabel3D::enterEvent(QEnterEvent* event) {
    // For a link style, the font colour is saved before any change. The underline goes on first
    // and the hover colour second, with ProcessMessages between them, and the cursor becomes a
    // pointing hand. Each SetFont refits the bounds when AutoSize is on.
    if (labelStyle_ != lsDefault) {
        savedFontColor_ = font_.Color;
        TFont font = font_;
        font.Style |= fsUnderline;
        SetFont(font);
        setCursor(Qt::PointingHandCursor);
        platform::ProcessMessages();
        font = font_;
        font.Color = linkHoverColor_;
        SetFont(font);
    }
    if (OnMouseEnter)
        OnMouseEnter(this);
    TGraphicControl::enterEvent(event);
}

void TmyLabel3D::leaveEvent(QEvent* event) {
    if (labelStyle_ != lsDefault) {
        unsetCursor();
        TFont font = font_;
        // Only the underline bit is cleared; the other style bits are kept.
        font.Style &= ~static_cast<TFontStyles>(fsUnderline);
        SetFont(font);
        platform::ProcessMessages();
        font = font_;
        // The colour saved on entry is restored.
        font.Color = savedFontColor_;
        SetFont(font);
    }
    if (OnMouseExit)
        OnMouseExit(this);
    TGraphicControl::leaveEvent(event);
}

void TmyLabel3D::Click() {
    // Only link styles with a non-empty address open anything. lsEMailAddress prefixes mailto:,
    // and the other link styles pass the address as it is.
    if (labelStyle_ != lsDefault && !address_.empty()) {
        setCursor(Qt::BusyCursor);
        try {
            platform::ProcessMessages();
            platform::ShellOpen(labelStyle_ == lsEMailAddress ? "mailto:" + address_ : address_);
        } catch (...) {
            // Opening is best effort: the user sees nothing happen, and OnClick still fires.
        }
        setCursor(Qt::PointingHandCursor); // also after a failure, so the busy cursor does not stay
    }
    // OnClick fires through the base class after the address is opened.
    TGraphicControl::Click();
}

} // namespace vadoveru::components
