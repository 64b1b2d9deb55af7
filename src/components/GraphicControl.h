#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "components/Graphics.h"

class QMouseEvent;

namespace vadoveru::components {

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event, as a set of these flags; ssDouble marks the second
// press of a double-click.
enum TShiftStateFlag : std::uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
using TShiftState = std::uint8_t;

using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;

// A windowless control with the mouse events of the display components. A left-button press and
// release inside the control is one click; a double-click is one click followed by OnDblClick (its
// second press is no new click). OnMouseDown and OnMouseUp fire for every button, OnMouseMove for
// every move over the control, pressed or not. Coordinates are the control's own.
class TGraphicControl : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicControl(QWidget* owner = nullptr);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // Fires OnClick; components that act on a click do so first and then call this.
    virtual void Click();
    // Fires OnDblClick.
    virtual void DblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void MouseDown(QMouseEvent* event, TShiftState extra);

    bool clicked_ = false; // the left button went down here and a release inside makes a click
};

} // namespace vadoveru::components
