// Message boxes and labels break their lines at CR, CR LF and LF alike, on every platform: the box the
// program shows, laid out, has as many lines as the text has breaks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>

#include "core/Text1252.h"
#include "platform/Dialogs.h"
#include "platform/QtText.h"

using namespace vadoveru;
using namespace vadoveru::platform;

namespace {

// The lines of a label as it lays its text out: its height over the height of one line.
int LaidOutLines(const QLabel& label) {
    const QMargins margins = label.contentsMargins();
    const int height = label.sizeHint().height() - margins.top() - margins.bottom();
    return qRound(static_cast<double>(height) / label.fontMetrics().lineSpacing());
}

struct Case {
    const char* text;
    int lines;
};
const Case kCases[] = {
    {"uma linha", 1},
    {"Não foi possível estabelecer conexão ftp.\r\rTENTE MAIS TARDE.", 3},
    {"primeira\r\nsegunda\r\nterceira", 3},
    {"primeira\nsegunda", 2},
    {"CR\rLF\nCR LF\r\nfim", 4},
    {"linha vazia no fim\r", 2},
};

} // namespace

TEST(Dialogs, AMessageBoxShowsOneLinePerBreakWhateverItsKind) {
    for (const Case& c : kCases) {
        for (const DialogKind kind : {DialogKind::Message, DialogKind::Information}) {
            const auto box = MakeMessageBox(kind, W(c.text));
            box->show(); // lays the box out
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->text().contains('\r')) << c.text;
            EXPECT_EQ(LaidOutLines(*label), c.lines) << c.text;
            box->hide();
        }
    }
}

TEST(Dialogs, ALabelShowsOneLinePerBreak) {
    for (const Case& c : kCases) {
        QLabel label(ToDisplayText(W(c.text)));
        EXPECT_EQ(LaidOutLines(label), c.lines) << c.text;
    }
    EXPECT_EQ(ToDisplayText(W("Relatório\r\n\r\nfim")), QString::fromUtf8("Relatório\n\nfim"));
}

TEST(Dialogs, TheHookSeesTheTextAsTheProgramWroteIt) {
    QString seen;
    SetDialogHook([&](const DialogRequest& r) {
        seen = r.text;
        return true;
    });
    ShowMessage("a\rb");
    SetDialogHook(nullptr);
    EXPECT_EQ(seen, QString("a\rb"));
}
