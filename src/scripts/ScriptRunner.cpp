// The script runner: the wait window's first timer tick brings each ticked local database up to the
// latest script the maker released, recording the version reached in the database's VERSAO table.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/Unit2.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Text1252.h"
#include "db/AliasParameters.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/QtText.h"
#include "scripts/uAguarde.h"

namespace vadoveru::scripts {
namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A string literal for Firebird: quotes inside the value are doubled, so it cannot end the literal.
std::string FirebirdLiteral(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    return out + "'";
}

std::string Replace(std::string s, char from, char to) {
    for (char& c : s)
        if (c == from)
            c = to;
    return s;
}

void RunStatement(db::TIBQuery& query, const std::string& sql) {
    query.Close();
    query.SQL = {sql};
    query.ExecSQL();
}

} // namespace

void Taguarde::Timer1Timer() {
    Timer1->stop();
    std::vector<std::string> entries;
    if (CheckListBox) {
        for (int i = 0; i < CheckListBox->count(); ++i)
            if (CheckListBox->item(i)->checkState() == Qt::Checked)
                entries.push_back("M-" + FromQString(CheckListBox->item(i)->text()));
    }
    for (const std::string& entry : entries)
        RunDatabase(entry);
    ProgramKey.clear();
    close();
}

void Taguarde::RunDatabase(const std::string& entry) {
    const std::string alias = entry.substr(2, 100);
    IBDatabase1.DatabaseName = bde::AliasParameter(alias, "SERVER NAME");
    ProgramKey = "TOVERAL";
    IBDatabase1.Open();

    IBQuery1.Close();
    IBQuery1.SQL = {"SELECT COUNT(*) CT FROM RDB$RELATION_FIELDS where RDB$FIELD_NAME='VERSAO' AND "
                    "RDB$RELATION_NAME='VERSAO'"};
    IBQuery1.Open();
    if (IBQuery1.FieldByName("CT").AsInteger() == 0) {
        IBTransaction2.Rollback();
        RunStatement(IBQuery1, "CREATE TABLE VERSAO (VERSAO VARCHAR(10));");
        IBTransaction2.Commit();
        RunStatement(IBQuery1, "insert into versao (versao) values ('0');");
        IBTransaction2.Commit();
    }
    if (IBQuery1.Active())
        IBTransaction2.Rollback();
    IBQuery1.SQL = {"select versao from versao"};
    IBQuery1.Open();
    const std::string version = IBQuery1.Eof() ? std::string() : IBQuery1.FieldByName("versao").AsString();
    IBQuery1.Close();
    IBTransaction2.Rollback();

    // The local version is quoted for the maker's engine, so no value can change the statement.
    const std::string filter = " where programa='" + ProgramKey + "' and versao>" +
                               Query3.QuoteLiteral(version) + " and liberado='S' order by versao";
    Query3.SQL = {"select count(*) ct from scripts" + filter};
    Query3.Open();
    const int count = Query3.FieldByName("ct").AsInteger();
    Query3.Close();
    Query2.SQL = {"select programa,versao from scripts" + filter};
    Query2.Open();

    pb1->setMaximum(100);
    int done = 0;
    bool stop = false;
    bool ran = false;
    while (!Query2.Eof() && !stop) {
        Table2.Open();
        ran = true;
        IBScript1.Script = DBMemo1.Lines();
        Table2.Close();
        // A script that ended inside "SET TERM" must not leave its terminator to the next one.
        IBScript1.Terminator = ";";
        // A script that cannot be parsed to its end failed: its later statements never ran.
        IBScript1.RaiseParseErrors = true;
        try {
            for (std::string& line : IBScript1.Script)
                if (Upper(line).find("COMMIT WORK") != std::string::npos)
                    line = " ";
            IBScript1.ExecuteScript();
        } catch (const std::exception& error) {
            ScriptFailed(entry, error, stop);
        }
        try {
            IBTransaction1.Commit();
        } catch (const std::exception&) {
            // A commit that fails after a script is ignored: the next script goes on.
        }
        ++done;
        // More listed scripts than counted ones (count 0 included) keep the bar full. The bar ignores
        // values outside its range (1..100), so the first steps of more than 200 scripts, which round
        // to 0, are shown as its minimum, not as whatever it showed before.
        const double position = count > 0 ? std::nearbyint(100.0 / count * done) : 100.0;
        pb1->setValue(static_cast<int>(std::clamp(position, double(pb1->minimum()), double(pb1->maximum()))));
        pb1->repaint();
        if (!stop)
            Query2.Next();
    }
    pb1->setValue(100);
    pb1->repaint();

    if (ran) {
        RunStatement(IBQuery1, "update versao set versao=" +
                                   FirebirdLiteral(Query2.FieldByName("versao").AsString()) + ";");
        IBTransaction2.Commit();
    }
    Query2.Close();
    IBDatabase1.Close();
}

// A failed script is saved, behind a comment with the error, to a file the next start will report.
void Taguarde::ScriptFailed(const std::string& entry, const std::exception& error, bool& stop) {
    std::vector<std::string> header = {"/* ERRO: ", " ", error.what(), " ", ".....  */", " "};
    IBScript1.Script.insert(IBScript1.Script.begin(), header.begin(), header.end());
    stop = true;
    Tag = 1;

    const TDateTime now = Now();
    const std::string fileName = "SCRIPT_ERRO_DT_" + Replace(ShortDateString(now), '/', '-') + "_HR_" +
                                 Replace(LongTimeString(now), ':', '-') + " " + entry + ".TXT";
    std::ofstream out(platform::ResolvePath(fileName), std::ios::binary);
    for (const std::string& line : IBScript1.Script)
        out << line << "\r\n";
    out.close();
    if (!out)
        throw Exception("Cannot create file \"" + fileName + "\"");

    app::TForm2 errorScreen(this);
    errorScreen.Label1->setText(ToQString(W("SCRIPT EM EXECUÇÃO SALVO: ") + fileName));
    platform::ShowModal(errorScreen);
    platform::Sleep(1000);
}

} // namespace vadoveru::scripts
