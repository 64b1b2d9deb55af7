/*
 * Builds the script error screen. It has a maroon gradient backdrop, a yellow warning text, a
 * caption line and a "Cont.." button that closes the form. The window shows only a title and the
 * system menu. The caption starts without a file name; TForm1::FormShow replaces it with the text
 * plus the first "SCRIPT_ERRO" file name.
 */
#include "app/Unit2.h"

#include "app/Glyphs.h"
#include "app/WarningScreen.h"
#include "core/Text1252.h"
#include "platform/QtText.h"

namespace vadoveru::app {

using platform::MakeFont;

TForm2::TForm2(QWidget* owner) : TForm(owner) {
    setObjectName("Form2");
    setWindowTitle("Erro");
    // A single fixed border with the system menu as the only border icon.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetFixedClientSize(826, 266);
    setFont(MakeFont("MS Sans Serif", 11));

    // The gradient is 914 x 610 but starts at (-88, -344). In the 826 x 266 client area, only its
    // rows 344 to 610 are visible, the part nearest the end colour.
    NetGradient1 = MakeGradient(this, clMaroon, QRect(-88, -344, 914, 610));
    myLabel3d1 = MakeWarningLabel(this, W("ERRO DE SCRIPT AVISAR ORDANIX SISTEMAS"), clYellow, 64,
                                  QRect(96, 0, 635, 234));

    Label1 = new QLabel(ToQString(W("SCRIPT EM EXECUÇÃO SALVO:")), this);
    Label1->setObjectName("Label1");
    // The label ends at x 724, leaving room for the button that starts at x 728.
    Label1->setGeometry(8, 239, 716, 16);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(MakeFont("Verdana", 13, true));
    Label1->setStyleSheet("color: black; background: transparent;");

    Button3 = new QPushButton("&Cont..", this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(728, 236, 94, 26);
    Button3->setFont(MakeFont("Verdana", 19, true));
    Button3->setIcon(WarningGlyph());
    Button3->setIconSize(QSize(22, 22));
    // Gives the button the initial focus, so Enter or space closes the screen at once.
    Button3->setFocus();
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm2::Button3Click() {
    close();
}

} // namespace vadoveru::app
