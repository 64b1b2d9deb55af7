#pragma once

#include <QApplication>
#include <exception>

namespace vadoveru::platform {

// The application object. Errors that no handler catches end here: their message is shown in a
// message box and the event loop goes on. Exceptions never unwind through Qt's event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Asks the application to end: a running loop ends, and a loop not yet started ends at once.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // A new run of the program starts without a termination request.
    void ClearTermination() { terminated_ = false; }

private:
    bool terminated_ = false;
};

// Shows an error's message the way the application's default handler does.
void HandleException(const std::exception& error);

// Lets the user interface handle all pending events.
void ProcessMessages();

// Repaints the widget's window now, as a synchronous repaint would, but draws only what changed since
// its last paint: what a full repaint would show, without drawing the unchanged rest again.
void RepaintChanged(QWidget& widget);

// Runs an event handler; an error it lets through goes to the default handler instead of unwinding
// through Qt's event loop.
template <class Handler> void Guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        HandleException(error);
    }
}

} // namespace vadoveru::platform
