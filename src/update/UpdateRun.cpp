// The update run behind "&Vadoverur agora": FTP settings and password, login, listing, the time-stamp
// test, downloads and the hand-over of the new executable to the archiver.
#include <QCoreApplication>
#include <QTreeWidgetItem>

#include "components/Gauges.h"
#include "core/Exception.h"
#include "core/Text1252.h"
#include "core/Unscramble.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/QtText.h"
#include "scripts/uAguarde.h"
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
        if (ftpupdate.IsConnected()) {
            platform::ShowMessage("Conectado no FTP");
            return;
        }
        Button1->setEnabled(false);
        running_ = true;
        closeRequested_ = false;
        try {
            Run();
        } catch (...) {
            running_ = false;
            Button1->setEnabled(true);
            if (!closeRequested_)
                throw;
            // "&Sair" closed the session under the run: the error that followed is the expected one.
        }
        running_ = false;
        Button1->setEnabled(true);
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
}

void Tfrmvelkoupdate::Run() {
    SetCaption(lblstatus, " ");
    TreeView3->clear();
    ConfigureSession();

    try {
        ftpupdate.OpenSession(true, -1);
    } catch (const std::exception& error) {
        platform::ShowMessage(W("Não foi possível estabelecer conexão ftp.") + "\r\r" + "TENTE MAIS TARDE." +
                              "\r" + error.what());
        platform::Halt(2);
    }
    ftpupdate.SetTransferType(ftp::ftBinary);
    ftpupdate.EnterFolder("Lumbrano");

    bool fetched = false;
    bool failed = false;
    if (label9Color_ == clGreen) {
        std::vector<std::string> lines;
        ftpupdate.FetchListing(&lines, "", true);
        Memo3->setPlainText(ToQString([&] {
            std::string all;
            for (const std::string& l : lines)
                all += l + "\n";
            return all;
        }()));
        Memo3->repaint();
        const std::string label = FromQString(Label9->text());
        const std::string executable = label.substr(0, label.find(W(kExecutableMarker)));

        for (std::size_t i = 0; i < lines.size(); ++i) {
            new QTreeWidgetItem(TreeView3, QStringList(ToQString(lines[i])));
            SetNodeState(static_cast<int>(i),
                         NeedsFetch(ListedItem(i).EntryName, i) ? nsToFetch : nsUpToDate);
        }
        TreeView3->repaint();

        for (std::size_t i = 0; i < lines.size() && !closeRequested_; ++i) {
            const std::string name = ListingLineName(lines[i]);
            SetCaption(Label3, name);
            CurrentFileSize = static_cast<std::uint32_t>(ftpupdate.QuerySize(name));
            if (!NeedsFetch(name, i))
                continue;
            fetched = true;
            if (!FetchOne(name, i))
                failed = true;
        }
        if (fetched && !failed && !closeRequested_ && platform::FileExists("Lumbrano.rar"))
            failed = !ReplaceExecutable(executable);
    }

    ftpupdate.CloseSession();
    ResetGauge();
    SetCaption(lblstatus, failed ? W("Vadoverução finalizada com erros, feche os aplicativos e tente denovo.")
                                 : W("Vadoverução finalizada com sucesso."));
    SetCaption(lblcontador, "");
    SetCaption(Label3, "");
    if (!failed && !closeRequested_)
        StartScriptRunnerIfNeeded();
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
        if (!platform::RenameFile(partial, ".\\" + name))
            throw Exception(W("Não foi possível substituir o arquivo ") + name + ".");
        SetNodeState(node, nsUpToDate);
        return true;
    } catch (const std::exception& error) {
        platform::DeleteFile(partial);
        SetNodeState(node, nsToFetch);
        if (!closeRequested_) // after "&Sair" the broken transfer is expected: no dialog
            platform::ShowInformation(error.what());
        return false;
    }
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
    platform::StartProcess(ProgramFilesDir + "\\winrar\\WinRAR.exe x -o+ Lumbrano.rar *.exe " + "\"" +
                           folder + "\"");
    return true;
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
