// The update run behind "&Vadoverur agora": FTP settings and password, login, listing, the time-stamp
// test, downloads and the hand-over of the new executable to the archiver.
#include <QCoreApplication>
#include <QTreeWidgetItem>

#include "components/Gauges.h"
#include "core/Exception.h"
#include "core/Text1252.h"
#include "core/Unscramble.h"
#include "ftp/Strings.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/QtText.h"
#include "scripts/uAguarde.h"
#include "update/ExecutableBackup.h"
#include "update/UpdateRules.h"
#include "update/UpdateSettings.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::update {

using scripts::aguarde;

namespace {

constexpr const char* kExecutableMarker = " - Será";
constexpr const char* kFinalLineWithErrors =
    "Vadoverução finalizada com erros, feche os aplicativos e tente denovo.";

// A download lands in a hidden file beside its target and replaces the target only when complete.
std::string PartialName(const std::string& name) {
    return ".\\.vadoveru-" + name + ".part";
}

} // namespace

void Tfrmvelkoupdate::bvadoverurClick() {
    platform::Guarded([this] {
        if (running_) // the window answers while the run waits: no second run inside the first
            return;
        if (ftpupdate.IsConnected()) {
            platform::ShowMessage("Conectado no FTP");
            return;
        }
        Button1->setEnabled(false);
        running_ = true;
        closeRequested_ = false;
        auto runEnded = [this] {
            running_ = false;
            Button1->setEnabled(true);
            Button1->setFocus(); // disabling moved the focus to "&Sair": Enter must not end the program
        };
        try {
            Run();
        } catch (...) {
            runEnded();
            if (!closeRequested_)
                throw;
            // "&Sair" closed the session under the run: the error that followed is the expected one.
        }
        runEnded();
        if (closeRequested_)
            close();
    });
}

void Tfrmvelkoupdate::ConfigureSession() {
    const FtpSettings settings = ReadFtpSettings("vadoveru.cfg");
    ftpupdate.Host = settings.host;
    ftpupdate.Port = settings.port;
    ftpupdate.Username = kFtpUserName;

    const std::string column = settings.secondPassword ? "senha_ftp2" : "senha_ftp";
    bde::TQuery& query = aguarde->Query3;
    query.SQL.clear();
    query.SQL.push_back("select " + column + " from principal");
    query.Open();
    ftpupdate.Password = Unscramble(query.FieldByName(column).AsString());
    query.Close();
    ftpupdate.Passive = settings.passive;

    // No wait on the network is without a limit, and the window answers during every wait.
    ftpupdate.ReadTimeout = Limits.readMs;
    ftpupdate.AcceptTimeout = Limits.acceptMs;
    ftpupdate.DataConnectTimeout = Limits.connectMs;
    ftpupdate.OnWaitSlice = [] { platform::ProcessMessages(); };
}

void Tfrmvelkoupdate::Run() {
    SetCaption(lblstatus, " ");
    TreeView3->clear();
    ConfigureSession();

    try {
        ftpupdate.OpenSession(true, Limits.connectMs);
    } catch (const std::exception& error) {
        if (closeRequested_) // the operator left while the connection was being made
            return;
        platform::ShowMessage(W("Não foi possível estabelecer conexão ftp.") + "\r\r" + "TENTE MAIS TARDE." +
                              "\r" + error.what());
        platform::Halt(2);
    }

    bool failed = false;
    try {
        ftpupdate.SetTransferType(ftp::ftBinary);
        ftpupdate.EnterFolder("Lumbrano");
        if (label9Color_ == clGreen)
            failed = MirrorFolder();
    } catch (...) {
        // An error the steps do not handle still ends the run in order; the default handler then
        // shows its message.
        FinishRun(true);
        throw;
    }
    FinishRun(failed);
    if (!failed && !closeRequested_)
        StartScriptRunnerIfNeeded();
}

// Closes the session, resets the gauge and shows the final line.
void Tfrmvelkoupdate::FinishRun(bool failed) {
    ftpupdate.CloseSession();
    ResetGauge();
    SetCaption(lblstatus, failed ? W(kFinalLineWithErrors) : W("Vadoverução finalizada com sucesso."));
    SetCaption(lblcontador, "");
    SetCaption(Label3, "");
}

// Lists the maker's folder and fetches every file whose time differs, then hands a new archive to the
// archiver. Returns whether anything failed.
bool Tfrmvelkoupdate::MirrorFolder() {
    std::vector<std::string> lines;
    const std::string broken = FetchWholeListing(lines);
    if (!broken.empty()) {
        if (!closeRequested_)
            platform::ShowMessage(W("A listagem da pasta Lumbrano no servidor FTP não veio inteira (") +
                                  broken + W("). Nenhum arquivo foi baixado; tente de novo mais tarde."));
        return true;
    }
    Memo3->setPlainText(ToQString([&] {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }()));
    platform::RepaintChanged(*Memo3);
    const std::string label = FromQString(Label9->text());
    const std::string executable = label.substr(0, label.find(W(kExecutableMarker)));

    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        nodes.append(new QTreeWidgetItem(QStringList(ToQString(line))));
    TreeView3->addTopLevelItems(nodes); // one insertion for the whole list
    for (std::size_t i = 0; i < lines.size(); ++i)
        SetNodeState(static_cast<int>(i), NeedsFetch(ListedItem(i).EntryName, i) ? nsToFetch : nsUpToDate,
                     false);
    platform::RepaintChanged(*TreeView3); // the whole list at once

    // Signed releases: with the maker's key, the manifest is fetched and checked before anything is put in
    // place; a missing, foreign, altered or older manifest stops the run here.
    if (const std::string refusal = signedRelease_.Begin(ftpupdate); !refusal.empty()) {
        if (!closeRequested_)
            platform::ShowMessage(refusal);
        return true;
    }

    bool fetched = false;
    bool failed = false;
    for (std::size_t i = 0; i < lines.size() && !closeRequested_; ++i) {
        if (!ftpupdate.IsConnected()) { // the session was lost: the remaining files stay as they are
            failed = true;
            break;
        }
        const std::string name = ListingLineName(lines[i]);
        SetCaption(Label3, name);
        try {
            // A name that could leave the folder is not even asked about.
            CurrentFileSize =
                IsUnsafeFileName(name) ? 0 : static_cast<std::uint32_t>(ftpupdate.QuerySize(name));
        } catch (const std::exception& error) {
            FileFailed(static_cast<int>(i), error.what());
            failed = true;
            continue;
        }
        if (signedRelease_.IsManifest(name)) { // checked above; never put in place
            SetNodeState(static_cast<int>(i), nsUpToDate);
            continue;
        }
        if (!NeedsFetch(name, i))
            continue;
        fetched = true;
        if (!FetchOne(name, i))
            failed = true;
    }
    if (fetched && !failed && !closeRequested_ && platform::FileExists("Lumbrano.rar"))
        failed = !ReplaceExecutable(executable);
    return failed;
}

// The listing into lines. Returns why it is not whole (for the operator), or an empty text: the server
// aborted it (426/450), its last line was cut, a line could not be read, or the transfer failed.
std::string Tfrmvelkoupdate::FetchWholeListing(std::vector<std::string>& lines) {
    try {
        ftpupdate.FetchListing(&lines, "", true);
        if (ftpupdate.LastTransferAborted())
            return W("o servidor interrompeu a transferência");
        if (ftpupdate.LastListingCut())
            return W("a última linha veio cortada");
        if (static_cast<std::size_t>(ftpupdate.ParsedListing().Count()) != lines.size())
            return W("uma das linhas não pôde ser lida");
    } catch (const std::exception& error) {
        return ftp::Trim(error.what()); // a reply's text ends with its line break
    }
    return "";
}

// Listing item i describes raw listing line i; a line the parser could not read has no item.
const ftp::TIdFTPListItem& Tfrmvelkoupdate::ListedItem(std::size_t index) {
    const ftp::TIdFTPListItems& items = ftpupdate.ParsedListing();
    if (index >= static_cast<std::size_t>(items.Count()))
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items[static_cast<int>(index)];
}

bool Tfrmvelkoupdate::NeedsFetch(const std::string& name, std::size_t index) {
    return update::NeedsFetch(name, ListedItem(index).EntryTime);
}

// Fetches one listed file into the working folder. A failure leaves the old file as it was.
bool Tfrmvelkoupdate::FetchOne(const std::string& name, std::size_t index) {
    const int node = static_cast<int>(index);
    SetNodeState(node, nsFetching);
    const std::string partial = PartialName(name);
    try {
        if (IsUnsafeFileName(name))
            throw Exception(W("Nome de arquivo recusado: \"") + name + W("\" não é um arquivo desta pasta."));
        ftpupdate.Download(name, partial, true, false);
        if (ftpupdate.LastTransferAborted())
            throw Exception(W("Transferência de ") + name + W(" interrompida pelo servidor."));
        const auto announced = static_cast<std::int32_t>(CurrentFileSize); // -1: the server gave no size
        const std::int64_t arrived = ftpupdate.LastTransferBytes();
        if (announced >= 0 && arrived != announced)
            throw Exception(W("Transferência de ") + name + W(" incompleta: ") + std::to_string(arrived) +
                            " de " + std::to_string(announced) + " bytes.");
        platform::SetFileModified(partial, ListedItem(index).EntryTime);
        signedRelease_.CheckFile(name, partial); // with the maker's key: the size and SHA-256 it signed
        if (!platform::RenameFile(partial, ".\\" + name))
            throw Exception(W("Não foi possível substituir o arquivo ") + name + ".");
        SetNodeState(node, nsUpToDate);
        return true;
    } catch (const std::exception& error) {
        platform::DeleteFile(partial);
        FileFailed(node, error.what());
        return false;
    }
}

// A file's step failed: its node goes red and the operator is told, unless they are leaving.
void Tfrmvelkoupdate::FileFailed(int node, const std::string& message) {
    SetNodeState(node, nsToFetch);
    if (!closeRequested_) // after "&Sair" the broken transfer is expected: no dialog
        platform::ShowInformation(message);
}

// Keeps the old executable as Lumbrano.old and lets the archiver unpack the new one. False when the
// executable could not be removed.
bool Tfrmvelkoupdate::ReplaceExecutable(const std::string& executable) {
    const std::string folder; // the executable lies in the working folder
    const std::string oldName = folder + "Lumbrano.old";
    if (platform::FileExists(executable)) {
        platform::DeleteFile(oldName);
        // Without a safe copy the executable is kept: better no update than no program.
        if (platform::CopyFile(executable, oldName, true))
            platform::DeleteFile(executable);
    }
    for (int i = 0; i < 5 && platform::FileExists(executable); ++i)
        platform::Sleep(1000);
    if (platform::FileExists(executable)) {
        platform::ShowMessage(W("Não foi possível apagar arquivo ") + executable + ".");
        platform::DeleteFile("Lumbrano.rar");
        return false;
    }
    const std::string archiver = ProgramFilesDir + "\\winrar\\WinRAR.exe";
    try {
        archiver_ = platform::StartProcess(archiver + " x -o+ Lumbrano.rar *.exe " + "\"" + folder + "\"");
    } catch (const std::exception& error) {
        platform::ShowMessage(W("Não foi possível iniciar o WinRAR (") + archiver + "): " + error.what() +
                              "\r" + RestoreExecutable(executable));
        return false;
    }
    // The archiver runs on its own; when it ends without leaving a new executable, the old one returns.
    archiverExecutable_ = executable;
    ArchiverWatch->start();
    return true;
}

// Puts the kept copy back in place of a missing executable; says what happened, for the operator.
std::string Tfrmvelkoupdate::RestoreExecutable(const std::string& executable) {
    if (RestoreExecutableFromBackup(executable))
        return W("O ") + executable + W(" anterior foi restaurado de ") + kExecutableBackup + ".";
    if (platform::FileExists(executable))
        return W("O ") + executable + W(" continua na pasta.");
    return W("Não foi possível restaurar o ") + executable + W(" de ") + kExecutableBackup + ".";
}

void Tfrmvelkoupdate::ArchiverWatchTimer() {
    if (!archiver_) {
        ArchiverWatch->stop();
        return;
    }
    if (running_) // a run in progress writes the final line itself; look again later
        return;
    const std::optional<int> exitCode = archiver_->ExitCode();
    if (!exitCode)
        return;
    ArchiverWatch->stop();
    archiver_.reset();
    if (platform::FileExists(archiverExecutable_))
        return;
    const std::string restored = RestoreExecutable(archiverExecutable_);
    SetCaption(lblstatus, W(kFinalLineWithErrors));
    platform::ShowMessage(W("O WinRAR terminou (código de saída ") + std::to_string(*exitCode) +
                          W(") sem extrair o ") + archiverExecutable_ + ".\r" + restored);
}

void Tfrmvelkoupdate::ResetGauge() {
    Gauge1->SetProgress(0);
    Gauge1->SetMaxValue(100);
    ProgressBar1->hide();
    Gauge1->show();
    Gauge1->repaint();
}

// After a run without errors, the ticked local databases are brought up to the latest scripts.
void Tfrmvelkoupdate::StartScriptRunnerIfNeeded() {
    if (!aguarde)
        return;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) {
            aguarde->CheckListBox = CheckListBox1;
            aguarde->show();
            return;
        }
    }
}

} // namespace vadoveru::update
