#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "platform/QtText.h"

namespace vadoveru::platform {
namespace {

std::function<bool(const DialogRequest&)>& Hook() {
    static std::function<bool(const DialogRequest&)> hook;
    return hook;
}

void Box(DialogKind kind, const std::string& text) {
    const QString q = ToQString(text);
    if (Hook()) {
        Hook()({kind, q, nullptr});
        return;
    }
    QMessageBox box(kind == DialogKind::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    kind == DialogKind::Information ? QStringLiteral("Information")
                                                    : QCoreApplication::applicationName(),
                    q, QMessageBox::Ok);
    box.exec();
}

} // namespace

void ShowMessage(const std::string& text) {
    Box(DialogKind::Message, text);
}
void ShowInformation(const std::string& text) {
    Box(DialogKind::Information, text);
}

int ShowModal(QDialog& window) {
    if (Hook() && Hook()({DialogKind::Modal, QString(), &window}))
        return window.result();
    return window.exec();
}

void SetDialogHook(std::function<bool(const DialogRequest&)> hook) {
    Hook() = std::move(hook);
}

} // namespace vadoveru::platform
