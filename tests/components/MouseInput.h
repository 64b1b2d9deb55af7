#pragma once

// Mouse input as the platform delivers it to a widget, sent directly: a double-click arrives as
// press, release, double-click (in place of the second press), release.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace vadoveru::test {

inline void SendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint at,
                      Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // While a button is down it is among the held buttons; after its release it is not.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::MouseButtons(Qt::NoButton)
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, keys);
    QApplication::sendEvent(&widget, &event);
}

inline void Click(QWidget& widget, QPoint at = QPoint(2, 2), Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(widget, QEvent::MouseButtonPress, button, at);
    SendMouse(widget, QEvent::MouseButtonRelease, button, at);
}

inline void DoubleClick(QWidget& widget, QPoint at = QPoint(2, 2)) {
    Click(widget, at);
    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

} // namespace vadoveru::test
