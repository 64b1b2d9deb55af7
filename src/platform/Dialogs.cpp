/*
 * Routes every message box and modal window through one optional hook, so tests can answer dialogs
 * without a real modal loop. With no hook set, the Qt dialog is built and run.
 */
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
    // With a hook set, no box is built at all, and the hook's return value is ignored.
    if (Hook()) {
        Hook()({kind, ToQString(text), nullptr});
        return;
    }
    MakeMessageBox(kind, text)->exec();
}

} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(DialogKind kind, const std::string& text) {
    return std::make_unique<QMessageBox>(
        kind == DialogKind::Information ? QMessageBox::Information : QMessageBox::NoIcon,
        kind == DialogKind::Information ? QStringLiteral("Information") : QCoreApplication::applicationName(),
        ToDisplayText(text), QMessageBox::Ok);
}

void ShowMessage(const std::string& text) {
    Box(DialogKind::Message, text);
}
void ShowInformation(const std::string& text) {
    Box(DialogKind::Information, text);
}

int ShowModal(QDialog& window) {
    // A hook that returns true has dealt with the window itself, so the window's stored result is
    // returned without running exec.
    if (Hook() && Hook()({DialogKind::Modal, QString(), &window}))
        return window.result();
    return window.exec();
}

void SetDialogHook(std::function<bool(const DialogRequest&)> hook) {
    Hook() = std::move(hook);
}

} // namespace vadoveru::platform
