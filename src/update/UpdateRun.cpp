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
#include "update/PendingReplacement.h"
#include "update/UpdateRules.h"
#include "update/UpdateSettings.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::update {

using scripts::aguarde;

namespace {

constexpr const char* kExecutableMarker = " - Será";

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
            if (ArchiverRunning()) // the archiver's end gives the verdict and the button back
                return;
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
        else if (ArchiverRunning())
            ArchiverWatchTimer(); // an archiver that has already ended is judged at once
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
    // The databases follow the executable: while a replacement is under way or pending, they wait.
    if (!failed && !closeRequested_ && !ArchiverRunning() && !ReplacementPending())
        StartScriptRunnerIfNeeded();
}

// Closes the session, resets the gauge and shows the final line: with errors also while a replacement
// of the executable stays pending; while the archiver works, what it is waiting for.
void Tfrmvelkoupdate::FinishRun(bool failed) {
    ftpupdate.CloseSession();
    ResetGauge();
    if (ArchiverRunning())
        SetCaption(lblstatus, W("Aguardando o WinRAR extrair o novo ") + archiverExecutable_ + "...");
    else
        SetCaption(lblstatus,
                   failed || ReplacementPending() ? W(kFinalLineWithErrors) : W(kFinalLineSuccess));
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

    // Each line's own file, or none: a line that is no entry and a folder are shown, never fetched.
    std::vector<std::optional<ListedFile>> files(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        files[i] = ListedFileOf(ftpupdate.ParsedListing(), i);

    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        nodes.append(new QTreeWidgetItem(QStringList(ToQString(line))));
    TreeView3->addTopLevelItems(nodes); // one insertion for the whole list
    // Whether each line's file is fetched, decided once from the listing and the local files.
    std::vector<bool> fetch(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        fetch[i] = files[i] && NeedsFetch(files[i]->name, files[i]->time);
        SetNodeState(static_cast<int>(i), fetch[i] ? nsToFetch : nsUpToDate, false);
    }
    platform::RepaintChanged(*TreeView3); // the whole list at once

    // Signed releases: with the maker's key, the manifest is fetched and checked before anything is put in
    // place; a missing, foreign, altered or older manifest stops the run here.
    if (const std::string refusal = signedRelease_.Begin(ftpupdate); !refusal.empty()) {
        if (!closeRequested_)
            platform::ShowMessage(refusal);
        return true;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (files[i] && signedRelease_.IsManifest(files[i]->name)) { // checked above; never put in place
            fetch[i] = false;
            SetNodeState(static_cast<int>(i), nsUpToDate);
        }
    }

    const bool replacementPending = ReplacementPending(); // from an earlier run
    bool fetched = false;
    bool failed = false;
    std::size_t planned = 0; // the lines before it have their SIZE on the way (or need none)
    for (std::size_t i = 0; i < lines.size() && !closeRequested_; ++i) {
        if (!files[i]) // no SIZE, no RETR
            continue;
        const ListedFile& file = *files[i];
        if (i >= planned)
            planned = PlanSizes(files, fetch, i);
        // The session was lost: the remaining files stay as they are. A size already answered before
        // the server closed still counts, as it would have one command at a time.
        if (!ftpupdate.IsConnected() && !ftpupdate.HasSizeReply(file.name)) {
            failed = true;
            break;
        }
        SetCaption(Label3, file.name);
        try {
            // A name that could leave the folder is not even asked about.
            CurrentFileSize =
                IsUnsafeFileName(file.name) ? 0 : static_cast<std::uint32_t>(ftpupdate.QuerySize(file.name));
        } catch (const std::exception& error) {
            FileFailed(static_cast<int>(i), error.what());
            failed = true;
            continue;
        }
        if (!fetch[i])
            continue;
        fetched = true;
        if (!FetchOne(file, i))
            failed = true;
    }
    // A replacement is due when something arrived (or an earlier one is pending) and every file came.
    if ((fetched || replacementPending) && !failed && !closeRequested_) {
        if (platform::FileExists(kArchiveName))
            failed = !ReplaceExecutable(executable);
        else if (replacementPending)
            ClearPendingReplacement(); // the archive is gone here and on the server: nothing to unpack
    }
    return failed;
}

// Tells the client the SIZE commands of the lines from `first` up to the next file to fetch, so it
// sends them together and the fetched file's PASV with its SIZE; the replies are still taken one line
// at a time. Returns the line after the last one planned.
std::size_t Tfrmvelkoupdate::PlanSizes(const std::vector<std::optional<ListedFile>>& files,
                                       const std::vector<bool>& fetch, std::size_t first) {
    std::vector<std::string> names;
    bool lastAsked = false;
    std::size_t next = first;
    while (next < files.size()) {
        const std::size_t line = next++;
        if (!files[line])
            continue;
        lastAsked = !IsUnsafeFileName(files[line]->name); // a refused name is never sent
        if (lastAsked)
            names.push_back(files[line]->name);
        if (fetch[line])
            break;
    }
    ftpupdate.PlanSizes(names, next > first && fetch[next - 1] && lastAsked);
    return next;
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
        if (ftpupdate.ParsedListing().UnreadLines() > 0)
            return W("uma das linhas não pôde ser lida");
    } catch (const std::exception& error) {
        return ftp::Trim(error.what()); // a reply's text ends with its line break
    }
    return "";
}

// Fetches one listed file into the working folder. A failure leaves the old file as it was.
bool Tfrmvelkoupdate::FetchOne(const ListedFile& file, std::size_t index) {
    const std::string& name = file.name;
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
        platform::SetFileModified(partial, file.time);
        signedRelease_.CheckFile(name, partial); // with the maker's key: the size and SHA-256 it signed
        if (!platform::RenameFile(partial, ".\\" + name))
            throw Exception(W("Não foi possível substituir o arquivo ") + name + " (" +
                            platform::LastFileError() + ").");
        if (IsTheArchive(name)) // a new executable is here: it is pending until the archiver made it
            WritePendingReplacement({ReplacementStage::Due});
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
