#pragma once

#include <QDialog>
#include <QFont>
#include <QKeyEvent>
#include <QScreen>
#include <QString>

namespace vadoveru::platform {

// Places a top-level window in the middle of the desktop it is on. Call it once its size is set.
inline void CentreOnDesktop(QWidget& window) {
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

// Base of the program's windows: a top-level window that can also be shown modally, with the
// integer Tag the forms use to carry state between handlers.
class TForm : public QDialog {
public:
    explicit TForm(QWidget* owner = nullptr) : QDialog(owner) {}
    int Tag = 0;

    // The window's client area is fixed: not resizable by the user. The window sits in the middle
    // of the desktop.
    void SetFixedClientSize(int width, int height) {
        setFixedSize(width, height);
        CentreOnDesktop(*this);
    }

protected:
    // The forms have neither a default nor a cancel button: Enter acts only on a focused button
    // (which handles it itself) and Escape does nothing.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
        }
    }
};

// A font by family, character height in pixels and style, as the forms' design data give them.
inline QFont MakeFont(const QString& family, int pixelHeight, bool bold = false, bool italic = false) {
    QFont f(family);
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace vadoveru::platform
