#include "app/Program.h"

#include <memory>

#include "app/Unit1.h"
#include "platform/Dialogs.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::app {

int RunProgram(platform::Application& application,
               const std::function<void(update::Tfrmvelkoupdate&)>& mainFormCreated) {
    application.ClearTermination();
    application.setApplicationName("VelkoUpdate");
    application.setQuitOnLastWindowClosed(false); // the program ends when the update form closes

    // The update form is the main window; it is shown by the message loop.
    auto frmvelkoupdate = std::make_unique<update::Tfrmvelkoupdate>();
    if (mainFormCreated)
        mainFormCreated(*frmvelkoupdate);

    auto* Form1 = new TForm1(frmvelkoupdate.get());
    Form1->setWindowFlag(Qt::Window); // its own top-level window, though owned by the update form
    frmvelkoupdate->StartScreen = Form1;
    platform::ShowModal(*Form1);
    if (Form1->Tag != 1)
        application.Terminate();

    // Showing the main form runs its show handler, which reads the confirmation; after a termination
    // request the loop ends as soon as it starts.
    frmvelkoupdate->show();
    if (!application.Terminated())
        application.exec();
    return 0;
}

} // namespace vadoveru::app
