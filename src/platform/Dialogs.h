#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QDialog;
class QMessageBox;

namespace vadoveru::platform {

enum class DialogKind { Message, Information, Modal };

struct DialogRequest {
    DialogKind kind;
    QString text;              // the message as the program wrote it (empty for modal windows)
    QDialog* window = nullptr; // the window shown modally
};

// A plain message box with an OK button (the program's refusals and error messages).
void ShowMessage(const std::string& cp1252Text);
// An information dialog with one OK button.
void ShowInformation(const std::string& cp1252Text);
// The box ShowMessage and ShowInformation show, not yet shown: its text breaks lines at CR, CR LF and LF
// alike (ToDisplayText), on every platform.
std::unique_ptr<QMessageBox> MakeMessageBox(DialogKind kind, const std::string& cp1252Text);
// Shows a window modally; returns when it closes.
int ShowModal(QDialog& window);

// Tests read and answer dialogs through a hook. A message box counts as answered once the hook
// returns. For a modal window the hook returns true when it has dealt with the window (closed it, for
// example by clicking its button), and false to let the real modal loop run.
void SetDialogHook(std::function<bool(const DialogRequest&)> hook);

} // namespace vadoveru::platform
