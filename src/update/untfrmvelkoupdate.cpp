#include "update/untfrmvelkoupdate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QShowEvent>

#include "core/Exception.h"
#include "core/Text1252.h"
#include "platform/QtText.h"
#include "platform/Registry.h"

namespace vadoveru::update {

Tfrmvelkoupdate::Tfrmvelkoupdate() {
    setObjectName("frmvelkoupdate");
    setWindowTitle(ToQString(W("Vadoverução de Sistema")));
    setFixedSize(909, 628);

    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
}

void Tfrmvelkoupdate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void Tfrmvelkoupdate::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    QCoreApplication::quit(); // the main window closing ends the program
}

std::string ReadProgramFilesDir() {
    const platform::RegistryValue value = platform::ReadRegistryValue(
        platform::RootKey::LocalMachine, "\\Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    throw Exception("Invalid data type for 'ProgramFilesDir'");
}

void Tfrmvelkoupdate::FormShow() {
    ProgramFilesDir = ReadProgramFilesDir();
    if (!StartScreen || StartScreen->Tag == 0) {
        Timer2->start();
        return;
    }
    delete StartScreen;
}

void Tfrmvelkoupdate::Timer2Timer() {
    Timer2->stop();
    close();
}

void Tfrmvelkoupdate::FormClose() {}

} // namespace vadoveru::update
