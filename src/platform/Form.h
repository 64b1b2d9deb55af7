#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

namespace vadoveru::platform {

// Base of the program's windows: a top-level window that can also be shown modally, with the
// integer Tag the forms use to carry state between handlers.
class TForm : public QDialog {
public:
    explicit TForm(QWidget* owner = nullptr) : QDialog(owner) {}
    int Tag = 0;

    // The window's client area is fixed: not resizable by the user.
    void SetFixedClientSize(int width, int height) { setFixedSize(width, height); }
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
