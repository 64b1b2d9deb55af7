/*
 * Builds and drives the updater's fixed-size main window: the header, the listing tree with its
 * raw-text twin, the database check list, the gauge, the status labels and the two buttons. On its
 * first show it checks for the archiver, the required local files and the database connections. It
 * then either ticks the local databases and gives the update button the focus, or shows a message
 * and lets Timer2 close the window. A close during a run only sets closeRequested_ and drops the
 * session, so the run unwinds before the form really closes. The wait window aguarde is created in
 * FormShow and deleted by FormClose.
 */
#include "update/untfrmvelkoupdate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>

#include "components/Gauges.h"
#include "core/Exception.h"
#include "core/Text1252.h"
#include "db/AliasParameters.h"
#include "db/AliasStore.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SystemColors.h"
#include "scripts/uAguarde.h"
#include "update/Artwork.h"
#include "update/ExecutableBackup.h"
#include "update/UpdateSettings.h"

namespace vadoveru::update {

using platform::MakeFont;
using scripts::aguarde;
using scripts::Taguarde;

namespace {

// The captions carry no explicit width, so each label is sized to its first text; its background
// is transparent so the body image shows through.
QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& text, int x, int y, const QFont& font,
                  TColor color) {
    auto* label = new QLabel(ToDisplayText(text), parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setStyleSheet(
        QString("color: %1; background: transparent;").arg(platform::ToQColor(color).name()));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const QRect& geometry,
                        int fontSize, const QIcon& icon) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFont(MakeFont("Verdana", fontSize, true));
    button->setStyleSheet("color: black;");
    button->setIcon(icon);
    button->setAutoDefault(true); // Enter presses the focused button
    return button;
}

} // namespace

Tfrmvelkoupdate::Tfrmvelkoupdate() {
    setObjectName("frmvelkoupdate");
    setWindowTitle(ToQString(W("Vadoverução de Sistema")));
    // A dialog border: a caption with the system menu and the close box, no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(909, 628);
    platform::CentreOnDesktop(*this);
    setFont(MakeFont("MS Sans Serif", 11));
    // SetNodeState indexes stateIcons_ by NodeState value, so the image list must hold one image
    // for each state.
    ImageList1 = StateImages();
    for (const QPixmap& image : ImageList1)
        stateIcons_.emplace_back(image);
    BuildLayout();

    // These are only starting values: ConfigureSession sets passive mode from vadoveru.cfg and
    // replaces ReadTimeout 0 with Limits.readMs before each run.
    ftpupdate.Passive = true;
    ftpupdate.ReadTimeout = 0;
    ftpupdate.MaxLineAction = ftp::maException;
    // Each client event is forwarded to a member handler that receives the same arguments minus
    // the sender.
    ftpupdate.OnStatus = [this](ftp::TIdComponent*, ftp::TIdStatus s, const std::string& text) {
        ftpupdateStatus(s, text);
    };
    ftpupdate.OnWorkBegin = [this](ftp::TIdComponent*, ftp::TWorkMode m, std::int64_t n) {
        ftpupdateWorkBegin(m, n);
    };
    ftpupdate.OnWork = [this](ftp::TIdComponent*, ftp::TWorkMode m, std::int64_t n) { ftpupdateWork(m, n); };
    ftpupdate.OnWorkEnd = [this](ftp::TIdComponent*, ftp::TWorkMode m) { ftpupdateWorkEnd(m); };

    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    // Timer2 is the deferred close: its first tick stops it and calls close(), so a close asked
    // for inside FormShow happens only after showEvent has returned.
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, [this] { platform::Guarded([this] { Timer2Timer(); }); });
    ArchiverWatch = new QTimer(this);
    ArchiverWatch->setObjectName("ArchiverWatch");
    // The archiver is polled four times a second, and each tick runs under Guarded like Timer2's.
    ArchiverWatch->setInterval(250);
    connect(ArchiverWatch, &QTimer::timeout, this,
            [this] { platform::Guarded([this] { ArchiverWatchTimer(); }); });
    // bvadoverurClick wraps its own body in Guarded, so it is connected directly while the other
    // handlers are wrapped here.
    connect(Button1, &QPushButton::clicked, this, [this] { bvadoverurClick(); });
    Button3->installEventFilter(this); // Enter and Space on "&Sair" during a run (eventFilter)
    connect(Button3, &QPushButton::clicked, this, [this] { platform::Guarded([this] { bfecharClick(); }); });
}

// FormClose deletes aguarde and sets it to null, so calling it again after closeEvent already did
// deletes nothing twice.
Tfrmvelkoupdate::~Tfrmvelkoupdate() {
    FormClose();
}

void Tfrmvelkoupdate::BuildLayout() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    // Panel1 is the white header, 49 pixels high; Panel2 starts just below it at y=50.
    Panel1->setGeometry(0, 0, 909, 49);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setPixmap(HeaderIcon());
    Image1->setGeometry(872, 3, 32, 32);
    Label1 =
        MakeLabel(Panel1, "Label1", "Ordanix Lumbrano", 8, 2, MakeFont("MS Sans Serif", 19, true), clBlue);
    Label2 = MakeLabel(Panel1, "Label2", W("Vadoverução do Sistema Lumbrano"), 9, 27,
                       MakeFont("MS Sans Serif", 13, true), clBlack);

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(0, 50, 909, 578);
    Image2 = new QLabel(Panel2);
    Image2->setObjectName("Image2");
    // Image2 is Panel2's first child, so every widget created after it stacks above the
    // background.
    Image2->setGeometry(0, 0, 908, 550);
    Image2->setPixmap(BodyBackground(908, 550));

    Label5 = MakeLabel(Panel2, "Label5", "EXE PRINC.", 16, 18, MakeFont("Verdana", 16), clNavy);
    Label9 = MakeLabel(Panel2, "Label9", "Label7", 116, 19, MakeFont("MS Sans Serif", 13, true), clRed);

    // TreeView3 and the hidden Memo3 share nearly the same rectangle: the run writes the raw
    // listing into Memo3 and shows each line in the tree with a state icon.
    TreeView3 = new QTreeWidget(Panel2);
    TreeView3->setObjectName("TreeView3");
    TreeView3->setGeometry(11, 36, 886, 35);
    TreeView3->setHeaderHidden(true);
    TreeView3->setIndentation(19);
    TreeView3->setRootIsDecorated(false);
    TreeView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView3->setIconSize(QSize(16, 16));
    TreeView3->setUniformRowHeights(true); // every row has one line of one font: no row is measured alone
    TreeView3->setFont(MakeFont("Courier New", 13, true));

    Memo3 = new QPlainTextEdit(Panel2);
    Memo3->setObjectName("Memo3");
    Memo3->setGeometry(7, 36, 886, 36);
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo3->setFont(MakeFont("Courier New", 13));
    Memo3->hide();

    Label10 = MakeLabel(Panel2, "Label10", "Base Matriz", 16, 105, MakeFont("Verdana", 15, true), clMaroon);
    Label10->hide();

    // The list stays hidden, but it still holds the ticked aliases that StartScriptRunnerIfNeeded
    // hands to the wait window.
    CheckListBox1 = new QListWidget(Panel2);
    CheckListBox1->setObjectName("CheckListBox1");
    CheckListBox1->setGeometry(8, 124, 417, 97);
    CheckListBox1->hide();

    Gauge1 = new components::TGauge(Panel2);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setGeometry(11, 466, 884, 20);
    Gauge1->SetForeColor(clYellow);
    Gauge1->SetProgress(0);

    ProgressBar1 = new QProgressBar(Panel2);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(13, 470, 880, 12);
    ProgressBar1->setMaximum(55000);
    ProgressBar1->hide();

    const QFont status = MakeFont("MS Sans Serif", 13, true);
    lblstatus = MakeLabel(Panel2, "lblstatus", " ", 206, 506, status, clBlack);
    lblcontador = MakeLabel(Panel2, "lblcontador", " ", 206, 526, font(), clBlack);
    Label3 = MakeLabel(Panel2, "Label3", " ", 401, 526, font(), clBlack);

    // The icons are taken from ImageList1 at indexes 2 and 4, so StateImages must supply at least
    // five images.
    Button1 =
        MakeButton(Panel2, "Button1", "&Vadoverur agora", QRect(11, 506, 182, 31), 16, QIcon(ImageList1[2]));
    Button3 = MakeButton(Panel2, "Button3", "&Sair", QRect(804, 506, 90, 31), 19, QIcon(ImageList1[4]));

    StatusBar1 = new QStatusBar(Panel2);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setGeometry(1, 550, 907, 27);
    StatusBar1->setSizeGripEnabled(false);
    // The panel is created without a parent; addWidget then gives it to the status bar.
    StatusPanel = new QLabel("VelkoUpdate");
    StatusPanel->setMinimumWidth(50);
    StatusBar1->addWidget(StatusPanel, 1); // the last panel extends to the right edge

    setTabOrder(Button1, Button3);
    setTabOrder(Button3, TreeView3);
}

// The label is resized on every change, because MakeLabel sized it to its first text and a longer
// text would otherwise be cut off.
void Tfrmvelkoupdate::SetCaption(QLabel* label, const std::string& text) {
    label->setText(ToDisplayText(text));
    label->adjustSize();
}

void Tfrmvelkoupdate::SetLabel9(const std::string& text, TColor color) {
    // label9Color_ is the run's switch: Run mirrors the folder only when it is clGreen.
    label9Color_ = color;
    Label9->setStyleSheet(
        QString("color: %1; background: transparent;").arg(platform::ToQColor(color).name()));
    SetCaption(Label9, text);
}

// A missing row gives -1. A row that was never given a state reads 0, because toInt of an empty
// QVariant is 0.
int Tfrmvelkoupdate::NodeStateOf(int index) const {
    const QTreeWidgetItem* item = TreeView3->topLevelItem(index);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void Tfrmvelkoupdate::SetNodeState(int index, NodeState state, bool repaintTree) {
    QTreeWidgetItem* item = TreeView3->topLevelItem(index);
    if (!item)
        return;
    // The state is kept under UserRole so that NodeStateOf can read it back later.
    item->setData(0, Qt::UserRole, static_cast<int>(state));
    item->setIcon(0, stateIcons_[static_cast<std::size_t>(state)]);
    // A node scrolled out of sight changes nothing on screen: there is nothing to repaint.
    if (repaintTree && TreeView3->visualItemRect(item).intersects(TreeView3->viewport()->rect()))
        platform::RepaintChanged(*TreeView3);
}

void Tfrmvelkoupdate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ makes FormShow run only on the first show, so hiding and showing the window again
    // does not repeat the checks.
    if (!shown_) {
        shown_ = true;
        platform::Guarded([this] { FormShow(); });
    }
}

// During a run (and while the archiver works) the focus sits on "&Sair", where the Enter the status
// bar asked for, or a Space, would end the program mid-file: those keys do nothing there. Alt+S, a
// click and the close box still leave.
bool Tfrmvelkoupdate::eventFilter(QObject* watched, QEvent* event) {
    // Both press and release are swallowed, so neither an Enter press nor a Space release can
    // reach the button as a click.
    if (watched == Button3 && (running_ || ArchiverRunning()) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrmvelkoupdate::closeEvent(QCloseEvent* event) {
    // The close is deferred: dropping the session makes the run's pending network step fail, and
    // the run then calls close() itself once it has ended.
    if (running_) { // leaving during a run: the session closes, the run ends, then the form closes
        closeRequested_ = true;
        if (ftpupdate.IsConnected())
            ftpupdate.CloseSession();
        // The window stays open; the second close() arrives with running_ false and takes the path
        // below.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    QCoreApplication::quit(); // the main window closing ends the program
}

std::string ReadProgramFilesDir() {
    // Read as a string: a number stored in its place gives its digits.
    return platform::ReadRegistryString(platform::RootKey::LocalMachine,
                                        "\\Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
}

// Callers return right after this call, and Timer2's first tick then closes the window.
void Tfrmvelkoupdate::StopAndClose(const std::string& message) {
    platform::ShowMessage(message);
    Timer2->start();
}

void Tfrmvelkoupdate::FormShow() {
    ProgramFilesDir = ReadProgramFilesDir();
    // Without a StartScreen, or with its Tag still 0, none of the checks run and the window closes
    // on Timer2's first tick.
    if (!StartScreen || StartScreen->Tag == 0) {
        Timer2->start();
        return;
    }
    delete StartScreen;

    // A replacement of the executable that an earlier run left under way: finished, or undone.
    ResumeInterruptedReplacement();

    // A WinRAR of the other width lives in the other Program Files folder of a 64-bit Windows.
    ArchiverProgramFilesDir = ProgramFilesDir;
    // When the usual folder has no winrar\winrar.exe, the other Program Files folder is tried. If
    // neither has it, the first folder is kept and the check below fails.
    if (!platform::FileExists(ProgramFilesDir + "\\winrar\\winrar.exe")) {
        const std::optional<std::string> other = platform::ReadOtherProgramFilesDir();
        if (other && platform::FileExists(*other + "\\winrar\\winrar.exe"))
            ArchiverProgramFilesDir = *other;
    }
    if (!platform::FileExists(ArchiverProgramFilesDir + "\\winrar\\winrar.exe")) {
        platform::ShowMessage(
            W("Favor fazer a instalação do Winrar Primeiro. Voce será redirecionado para o download."));
        try {
            // A failure to open the page is caught so that Timer2 still starts and the window
            // still closes.
            platform::ShellOpen(kWinrarDownloadAddress);
        } catch (const std::exception&) {
            // No browser to open the page: the operator has the message, and the program still ends.
        }
        Timer2->start();
        return;
    }
    CurrentFileSize = 0;
    if (!platform::FileExists("Lumbrano.exe")) {
        Button1->setEnabled(false);
        return StopAndClose(
            W("Arquivo Lumbrano.exe não encontrado nesta pasta que você executou o vadoveru_tramonte.exe"));
    }
    if (!platform::FileExists("conf_my.cfg")) {
        Button1->setEnabled(false);
        return StopAndClose(
            W("Arquivo conf_my.cfg não encontrado nesta pasta que você executou o vadoveru_lumbrano.exe"));
    }
    // Only this line turns Label9 green, so every earlier return leaves the run unable to mirror
    // the folder.
    SetLabel9(W("Lumbrano.exe - Será vadoverudo"), clGreen);

    // This wait window serves only the connection test just below; ReplaceWaitWindow swaps it for
    // a new one afterwards.
    aguarde = new Taguarde(this);
    const DatabaseSettings settings = ReadDatabaseSettings("conf_my.cfg");
    aguarde->Database1.AliasName = settings.aliasName;
    // Params is grown to at least two entries so that indexes 0 and 1 exist; an empty list becomes
    // two entries, and a longer list keeps its later entries.
    aguarde->Database1.Params.resize(std::max<std::size_t>(aguarde->Database1.Params.size(), 2));
    aguarde->Database1.Params[0] = "USER NAME=" + settings.userName;
    aguarde->Database1.Params[1] = "PASSWORD=" + settings.password;
    try {
        aguarde->Database1.Open();
    } catch (const std::exception&) {
        if (aguarde->Database1.Connected())
            aguarde->Database1.Close();
        // The remote database must answer at this point; otherwise Database1 is closed if it
        // opened, and the window closes after the message.
        return StopAndClose(W("Conexão com o MYSQL da internet não localizado."));
    }
    ReplaceWaitWindow();
    // On failure CheckLocalDatabases has already called StopAndClose, so there is nothing left to
    // do here.
    if (!CheckLocalDatabases())
        return;
    StatusPanel->setText(ToQString(W("Clique em Vadoverur agora ou pressione <ENTER>.")));
    Button1->setFocus();
}

void Tfrmvelkoupdate::ReplaceWaitWindow() {
    delete aguarde;
    aguarde = new Taguarde(this);
}

// Every local database alias of the store is checked: its file must open, and the maker's database
// must still answer. Each one that passes is ticked for the script runner.
bool Tfrmvelkoupdate::CheckLocalDatabases() {
    CheckListBox1->clear();
    try {
        // Only aliases of type INTRBASE are listed. If the store fails to load, the list stays
        // empty and the function returns true with nothing ticked.
        for (const std::string& name :
             bde::AliasStore::Load(bde::AliasStore::DefaultPath()).NamesOfType("INTRBASE"))
            CheckListBox1->addItem(ToQString(name));
    } catch (const std::exception&) {
        // No alias store: no local databases to check.
    }
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem* item = CheckListBox1->item(i);
        // Each item becomes checkable and starts unchecked, so it ends ticked only when both opens
        // below succeed.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        const std::string name = FromQString(item->text());
        const std::string path = bde::AliasParameter(name, "SERVER NAME");
        // The first alias without a SERVER NAME ends the whole check; the aliases after it stay
        // unchecked.
        if (path.empty()) {
            StopAndClose("Alias " + name + W(" do BDE não encontrado."));
            return false;
        }
        aguarde->IBDatabase1.DatabaseName = path;
        try {
            // The remote database is opened again for each alias before that alias's own file is
            // tried.
            aguarde->Database1.Open();
        } catch (const std::exception&) {
            if (aguarde->Database1.Connected())
                aguarde->Database1.Close();
            StopAndClose(W("Conexão com o MYSQL da internet não localizado."));
            return false;
        }
        try {
            aguarde->IBDatabase1.Open();
        } catch (const std::exception&) {
            if (aguarde->IBDatabase1.Connected())
                aguarde->IBDatabase1.Close();
            // Both connections are closed before the message, so none stays open while the window
            // closes.
            if (aguarde->Database1.Connected())
                aguarde->Database1.Close();
            StopAndClose("Alias " + name + W(" encontrado, mas arquivo apontado por ele ") + path +
                         W(" não foi encontrado."));
            return false;
        }
        // Only the local file's connection is closed after a pass; Database1 is not closed here.
        aguarde->IBDatabase1.Close();
        item->setCheckState(Qt::Checked);
    }
    return true;
}

void Tfrmvelkoupdate::Timer2Timer() {
    // Stopping first keeps a later tick from calling close() again while the window is closing.
    Timer2->stop();
    close();
}

void Tfrmvelkoupdate::FormClose() {
    delete aguarde;
    aguarde = nullptr;
}

void Tfrmvelkoupdate::bfecharClick() {
    // The session is closed before close(), so a run in progress fails out of its current transfer
    // while closeEvent marks the close as requested.
    if (ftpupdate.IsConnected())
        ftpupdate.CloseSession();
    close();
}

} // namespace vadoveru::update
