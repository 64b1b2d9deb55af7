/*
 * Turns Qt mouse events into the component's callbacks. clicked_ carries state from a left press
 * to the matching release, which decides whether a click fires. A double-click's second press
 * fires OnDblClick and OnMouseDown with ssDouble added, and clears clicked_ so its release makes
 * no click.
 */
#include "components/GraphicControl.h"

#include <QMouseEvent>

namespace vadoveru::components {
namespace {

// buttons() lists the buttons held at the time of the event. On a release, that excludes the
// button just released.
TShiftState ShiftOf(const QMouseEvent& event) {
    TShiftState shift = 0;
    const Qt::KeyboardModifiers keys = event.modifiers();
    const Qt::MouseButtons buttons = event.buttons();
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// Buttons other than left, right and middle return false, so they produce no OnMouseDown or
// OnMouseUp.
bool ButtonOf(const QMouseEvent& event, TMouseButton& button) {
    switch (event.button()) {
    case Qt::LeftButton:
        button = mbLeft;
        return true;
    case Qt::RightButton:
        button = mbRight;
        return true;
    case Qt::MiddleButton:
        button = mbMiddle;
        return true;
    default:
        return false;
    }
}

} // namespace

TGraphicControl::TGraphicControl(QWidget* owner) : QWidget(owner) {
    setMouseTracking(true); // moves without a pressed button are events too
}

void TGraphicControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TGraphicControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TGraphicControl::MouseDown(QMouseEvent* event, TShiftState extra) {
    TMouseButton button;
    if (OnMouseDown && ButtonOf(*event, button)) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(this, button, ShiftOf(*event) | extra, at.x(), at.y());
    }
}

void TGraphicControl::mousePressEvent(QMouseEvent* event) {
    // Any press resets the flag, so pressing another button while the left is held cancels the
    // pending click.
    clicked_ = event->button() == Qt::LeftButton;
    MouseDown(event, 0);
}

// The second press of a double-click: OnDblClick instead of the start of another click.
void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* event) {
    clicked_ = false;
    if (event->button() == Qt::LeftButton)
        DblClick();
    MouseDown(event, ssDouble);
}

void TGraphicControl::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        const QPoint at = event->position().toPoint();
        OnMouseMove(this, ShiftOf(*event), at.x(), at.y());
    }
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* event) {
    // The click is decided before the flag is cleared. It requires a left release inside the
    // control's own rectangle, so dragging out before releasing cancels it.
    const bool click =
        clicked_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        clicked_ = false;
    // Click fires before OnMouseUp.
    if (click)
        Click();
    TMouseButton button;
    if (OnMouseUp && ButtonOf(*event, button)) {
        const QPoint at = event->position().toPoint();
        OnMouseUp(this, button, ShiftOf(*event), at.x(), at.y());
    }
}

} // namespace vadoveru::components
