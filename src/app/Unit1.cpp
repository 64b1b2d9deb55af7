/*
 * Builds the confirmation screen. Behind it sits an olive gradient with a large warning text, and
 * on top are two check boxes, "Continuar" and "Sair". "Continuar" stays disabled until both boxes
 * are ticked, and it is the only path that sets Tag to 1. When the form is first shown by code, it
 * looks for saved "SCRIPT_ERRO" files. If one exists, it creates the error screen and starts a
 * timer. The timer then hides this form, shows the error screen modally, and closes the form with
 * Tag untouched, so RunProgram terminates the application.
 */
#include "app/Unit1.h"

#include <QShowEvent>
#include <algorithm>
#include <cctype>

#include "app/Glyphs.h"
#include "app/WarningScreen.h"
#include "core/Text1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/QtText.h"

namespace vadoveru::app {

using platform::MakeFont;

namespace {

// adjustSize runs after the font is set because the label's size is measured from its text in that
// font.
QLabel* MakeCaption(QWidget* parent, const char* name, const std::string& text, int x, int y) {
    auto* label = new QLabel(ToDisplayText(text), parent);
    label->setObjectName(name);
    label->setFont(MakeFont("Verdana", 16, true));
    label->setStyleSheet("color: black; background: transparent;");
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The caption is a single space and the size is fixed at 15 x 17, so little more than the box
// itself shows. The olive Window colour only paints because autoFillBackground is on.
QCheckBox* MakeBox(QWidget* parent, const char* name, int x, int y) {
    auto* box = new QCheckBox(" ", parent);
    box->setObjectName(name);
    box->setGeometry(x, y, 15, 17);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 0));
    box->setPalette(pal);
    return box;
}

} // namespace

TForm1::TForm1(QWidget* owner) : TForm(owner) {
    setObjectName("Form1");
    setWindowTitle(ToQString(W("Vadoverução")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    SetFixedClientSize(905, 610);
    setFont(MakeFont("MS Sans Serif", 11));

    // Created before every other child, so the later siblings are drawn on top of the gradient.
    NetGradient1 = MakeGradient(this, clOlive, QRect(0, 0, 906, 610));
    myLabel3d1 = MakeWarningLabel(
        this, W("FECHE TODOS OS APLICATIVOS ANTES DE FAZER A VADOVERUÇÃO *inclusive os terminais**"), clWhite,
        73, QRect(6, 26, 889, 528));

    Label2 = new QLabel("Ordanix Lumbrano", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(575, 0, 310, 38);
    Label2->setFont(MakeFont("Verdana", 32, true, true));
    Label2->setStyleSheet("color: rgb(106, 106, 106); background: transparent;");

    CheckBox1 = MakeBox(this, "CheckBox1", 39, 560);
    Label1 = MakeCaption(this, "Label1", "Todos Aplicativos locais foram fechados", 57, 560);
    CheckBox2 = MakeBox(this, "CheckBox2", 39, 583);
    Label3 = MakeCaption(this, "Label3", "Em todos os terminais os Sistemas foram fechados", 57, 583);

    BitBtn1 = new QPushButton("&Continuar  ", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(629, 567, 139, 38);
    BitBtn1->setFont(MakeFont("Verdana", 16, true));
    BitBtn1->setIcon(ContinueGlyph());
    BitBtn1->setLayoutDirection(Qt::RightToLeft); // picture right of the text
    BitBtn1->setEnabled(false);

    Button3 = new QPushButton("&Sair", this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(794, 567, 90, 38);
    Button3->setFont(MakeFont("Verdana", 19, true));
    Button3->setStyleSheet("color: black;");
    Button3->setIcon(ExitGlyph());

    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, BitBtn1);
    setTabOrder(BitBtn1, Button3);
    for (QPushButton* b : {BitBtn1, Button3}) // Enter acts on the button that has the focus
        b->setAutoDefault(true);

    // Not started here; FormShow starts it only when an error file exists. The 100 ms delay lets
    // the form finish showing before Timer1Timer replaces it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);

    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    // Both boxes share one handler, which reads both states each time. Unticking either box
    // disables the button again.
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TForm1::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show requested by code, such as platform::ShowModal, runs the handler.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::FormShow() {
    const std::vector<std::string> names = SearchFileNames("SCRIPT_ERRO*.*");
    if (names.empty())
        return;
    Timer1->start();
    // errorScreen_ is a QPointer, so it becomes null if the screen is destroyed elsewhere.
    // Timer1Timer checks it before use.
    errorScreen_ = new TForm2(this);
    errorScreen_->Label1->setText(ToQString(W("SCRIPT EM EXECUÇÃO SALVO: ") + names.front()));
}

void TForm1::CheckBox1Click() {
    BitBtn1->setEnabled(CheckBox1->isChecked() && CheckBox2->isChecked());
}

void TForm1::BitBtn1Click() {
    Tag = 1;
    close();
}

void TForm1::Button3Click() {
    close();
}

void TForm1::Timer1Timer() {
    // Stopped first because the modal loop below still dispatches timer events, and a running
    // timer would re-enter this handler.
    Timer1->stop();
    hide();
    if (errorScreen_) {
        platform::ShowModal(*errorScreen_);
        delete errorScreen_;
    }
    close();
}

std::vector<std::string> SearchFileNames(const std::string& pattern) {
    std::vector<std::string> names;
    for (std::string& name : platform::FindFiles(pattern))
        if (name.front() != '.')
            names.push_back(std::move(name));
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // stable_sort compares lowered copies, so names that differ only in case, such as "B.txt" and
    // "b.txt", keep the order FindFiles gave them.
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return names;
}

} // namespace vadoveru::app
