/*
 * Turns a TColor into a QColor. A plain colour is built from its red, green and blue parts. A
 * system colour maps its index to a role of the application palette, read at each call, and any
 * index not listed falls back to the window role.
 */
#include "platform/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace vadoveru::platform {

QColor ToQColor(TColor color) {
    if (!IsSystemColor(color))
        return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
    const QPalette palette = QGuiApplication::palette();
    switch (SystemColorIndex(color)) {
    case COLOR_WINDOW:
        return palette.color(QPalette::Base);
    case COLOR_WINDOWTEXT:
        return palette.color(QPalette::Text);
    case COLOR_BTNFACE:
        return palette.color(QPalette::Button);
    case COLOR_BTNSHADOW:
        return palette.color(QPalette::Dark);
    case COLOR_GRAYTEXT:
        // Grey text is the Text role of the Disabled group, not of the active one.
        return palette.color(QPalette::Disabled, QPalette::Text);
    case COLOR_BTNHIGHLIGHT:
        return palette.color(QPalette::Light);
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace vadoveru::platform
