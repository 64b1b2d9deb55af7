#include "platform/Application.h"

#include <QWidget>

#include "platform/Dialogs.h"

namespace vadoveru::platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        ShowMessage("Unknown error");
    }
    return false;
}

void Application::Terminate() {
    terminated_ = true;
    quit();
}

void HandleException(const std::exception& error) {
    ShowMessage(error.what());
}

void ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RepaintChanged(QWidget& widget) {
    // The window's pending update request, handled at once: it paints the changed regions and shows them.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(widget.window(), &request);
}

} // namespace vadoveru::platform
