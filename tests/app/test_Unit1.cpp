#include <gtest/gtest.h>

#include <QLockFile>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/Program.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "core/DateTime.h"
#include "core/Text1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/QtText.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::app;
using platform::DialogKind;
using platform::DialogRequest;

namespace {

QWidget* NextTabStop(QWidget* w) {
    do
        w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
}

platform::Application& App() {
    return *static_cast<platform::Application*>(QCoreApplication::instance());
}

// Runs the entry sequence in a temporary working folder; `confirm` decides what the operator does on
// the confirmation screen. Returns the texts of the error screens shown.
struct ProgramRun {
    test::TempDir dir;
    std::vector<QString> errorScreens;
    std::vector<QString> messages;
    bool mainFormReachedChecks = false;
    int exitCode = -1;

    void Start(const std::function<void(TForm1&)>& operatorAction) {
        test::ScopedCwd cwd(dir.Path());
        platform::SetDialogHook([&](const DialogRequest& r) {
            if (r.kind != DialogKind::Modal) {
                messages.push_back(r.text);
                return true;
            }
            if (auto* form1 = dynamic_cast<TForm1*>(r.window)) {
                QTimer::singleShot(200, form1, [form1, operatorAction] { operatorAction(*form1); });
                return false; // the real modal loop runs
            }
            auto* form2 = dynamic_cast<TForm2*>(r.window);
            EXPECT_NE(form2, nullptr);
            errorScreens.push_back(form2->Label1->text());
            form2->Button3->click();
            return true;
        });
        exitCode = RunProgram(App(), [&](update::Tfrmvelkoupdate& form) {
            // The update form closes itself unless the operator confirmed; confirmed, it waits for the
            // operator, so the test closes it once it is up.
            // The show handler destroys the start screen once it has read the confirmation; a refused
            // pre-check may close the form soon after, so the test looks often.
            auto* look = new QTimer(&form);
            QObject::connect(look, &QTimer::timeout, &form,
                             [&form, this] { mainFormReachedChecks |= form.StartScreen.isNull(); });
            look->start(5);
            QTimer::singleShot(300, &form, [&form] { form.close(); });
        });
        platform::SetDialogHook(nullptr);
    }
};

} // namespace

TEST(Form1, ContinueNeedsBothBoxesAndCloseBoxActsLikeSair) {
    TForm1 form;
    form.show();
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    QTest::keyClick(form.CheckBox2, Qt::Key_Space);
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    form.CheckBox1->click();
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    form.CheckBox1->click();
    form.close(); // the window's close box
    EXPECT_EQ(form.Tag, 0);
}

TEST(Form1, LayoutTextsAndTabOrder) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Vadoverução"));
    EXPECT_EQ(form.size(), QSize(905, 610));
    EXPECT_EQ(form.BitBtn1->text(), "&Continuar  ");
    EXPECT_EQ(form.Button3->text(), "&Sair");
    EXPECT_EQ(form.Label1->text(), "Todos Aplicativos locais foram fechados");
    EXPECT_EQ(form.Label3->text(), "Em todos os terminais os Sistemas foram fechados");
    EXPECT_EQ(form.Label2->text(), "Ordanix Lumbrano");
    EXPECT_EQ(form.CheckBox1->geometry(), QRect(39, 560, 15, 17));
    EXPECT_EQ(form.BitBtn1->geometry(), QRect(629, 567, 139, 38));
    EXPECT_EQ(NextTabStop(form.CheckBox1), form.CheckBox2);
    EXPECT_EQ(NextTabStop(form.CheckBox2), form.BitBtn1);
    EXPECT_EQ(NextTabStop(form.BitBtn1), form.Button3);
}

// Only the keys the forms give react: Enter on a check box presses nothing, Escape closes nothing.
// Both screens sit in the middle of the desktop.
TEST(Form1AndForm2, KeysAndPlace) {
    TForm1 form;
    form.show();
    form.CheckBox1->click();
    form.CheckBox2->click();
    ASSERT_TRUE(form.BitBtn1->isEnabled());
    form.CheckBox2->setFocus();
    QTest::keyClick(form.CheckBox2, Qt::Key_Return);
    QTest::keyClick(form.CheckBox2, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Tag, 0);

    TForm2 error;
    error.show();
    QTest::keyClick(&error, Qt::Key_Escape);
    EXPECT_TRUE(error.isVisible());

    for (QWidget* w : std::initializer_list<QWidget*>{&form, &error}) {
        const QPoint centre = w->screen()->availableGeometry().center();
        EXPECT_LE((w->geometry().center() - centre).manhattanLength(), 10) << w->objectName().toStdString();
    }
}

// A second updater in the same folder says so and ends, touching nothing.
TEST(EntrySequence, SecondUpdaterInTheSameFolderEnds) {
    ProgramRun run;
    QLockFile first(QString::fromStdString(run.dir.File(kFolderLockName)));
    ASSERT_TRUE(first.tryLock(0));
    std::vector<QString> messages;
    {
        test::ScopedCwd cwd(run.dir.Path());
        platform::SetDialogHook([&](const DialogRequest& r) {
            if (r.kind == DialogKind::Message)
                messages.push_back(r.text);
            else
                ADD_FAILURE() << "no window may open";
            return true;
        });
        EXPECT_EQ(RunProgram(App()), 0);
        platform::SetDialogHook(nullptr);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ToQString(W("Já existe uma vadoverução em andamento nesta pasta. "
                                       "Aguarde o término dela antes de começar outra.")));
    first.unlock();
}

// Terminals share the product folder: a lock that an updater on another machine left behind (killed,
// a crash, a power cut) stops refusing once it is five minutes old; a running updater renews its lock
// every minute, so a recent one still refuses.
TEST(EntrySequence, ALockLeftByAnotherMachineIsStaleAfterFiveMinutes) {
    struct Case {
        double minutesOld;
        bool refused;
    } cases[] = {{1, true}, {6, false}};
    for (const Case& c : cases) {
        ProgramRun run;
        const std::string lock = run.dir.Write(kFolderLockName, "4242\nvadoveru_lumbrano\noutro-terminal\n");
        platform::SetFileModified(lock, Now() - c.minutesOld / (24 * 60));
        run.Start([](TForm1& f) { f.Button3->click(); });
        EXPECT_EQ(run.exitCode, 0);
        const QString refusal = ToQString(W("Já existe uma vadoverução em andamento nesta pasta. "
                                            "Aguarde o término dela antes de começar outra."));
        EXPECT_EQ(run.messages == std::vector<QString>{refusal}, c.refused) << c.minutesOld;
        EXPECT_EQ(platform::FileExists(lock), c.refused) << "the lock goes with the run that took it over";
    }
}

// A product folder that cannot be written (under Program Files without administrator rights, a
// read-only share) is said at once, before anything else, and the program ends.
TEST(EntrySequence, AFolderThatCannotBeWrittenIsSaidAtOnce) {
    test::ScopedCwd cwd("/proc/self"); // not even the superuser creates files there
    const std::string folder = platform::CurrentDirectory();
    std::vector<QString> messages;
    platform::SetDialogHook([&](const DialogRequest& r) {
        if (r.kind == DialogKind::Message)
            messages.push_back(r.text);
        else
            ADD_FAILURE() << "no window may open";
        return true;
    });
    EXPECT_EQ(RunProgram(App()), 0);
    platform::SetDialogHook(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(ToQString(W("Não é possível gravar na pasta ") + folder + ": ")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(ToQString(W("execute o atualizador como administrador."))))
        << messages[0].toStdString();
}

TEST(EntrySequence, ConfirmedStartReachesTheUpdateForm) {
    ProgramRun run;
    run.Start([](TForm1& f) {
        f.CheckBox1->click();
        f.CheckBox2->click();
        QTest::keyClick(f.BitBtn1, Qt::Key_Return);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.mainFormReachedChecks);
    EXPECT_TRUE(run.errorScreens.empty());
}

TEST(EntrySequence, LeavingEndsWithoutTheChecks) {
    ProgramRun run;
    run.Start([](TForm1& f) { f.Button3->click(); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.mainFormReachedChecks);
}

TEST(EntrySequence, SavedErrorFileShowsTheErrorScreenWithTheFirstNameAndEnds) {
    ProgramRun run;
    run.dir.Write("SCRIPT_ERRO_DT_09-12-2026_HR_10-00-00 M-B.TXT", "");
    run.dir.Write("script_erro_dt_08-12-2026_HR_10-00-00 M-A.TXT", "");
    run.dir.Write(".SCRIPT_ERRO_hidden", "");
    std::filesystem::create_directory(run.dir.File("SCRIPT_ERRO_DT_07-folder"));
    run.Start([](TForm1&) { ADD_FAILURE() << "the operator is never asked"; });
    ASSERT_EQ(run.errorScreens.size(), 1u);
    EXPECT_EQ(run.errorScreens[0], ToQString(W("SCRIPT EM EXECUÇÃO SALVO: SCRIPT_ERRO_DT_07-folder")));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.mainFormReachedChecks);
    EXPECT_TRUE(std::filesystem::exists(run.dir.File("SCRIPT_ERRO_DT_09-12-2026_HR_10-00-00 M-B.TXT")));
}

TEST(SearchFileNames, SortsWithoutRegardToCaseAndSkipsDotNames) {
    test::TempDir dir;
    for (const char* n : {"b.txt", "A.txt", "c.TXT", ".hidden.txt"})
        dir.Write(n, "");
    EXPECT_EQ(SearchFileNames(dir.Path() + "/*.txt"), (std::vector<std::string>{"A.txt", "b.txt", "c.TXT"}));
}
