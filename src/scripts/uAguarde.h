#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <string>
#include <vector>

#include "db/BdeDataSource.h"
#include "db/BdeDatabase.h"
#include "db/BdeQuery.h"
#include "db/BdeSession.h"
#include "db/BdeTable.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"
#include "db/IBTransaction.h"
#include "platform/Form.h"
#include "scripts/IBScript.h"

namespace vadoveru::scripts {

// A hidden memo bound to one field of a data set: its lines are the field's text.
struct TDBMemo {
    bde::TDataSource* DataSource = nullptr;
    std::string DataField;
    std::vector<std::string> Lines() const;
};

// The wait window: holds every database object of the program — the maker's database `Sistema_my`
// with its queries and its `scripts` table, and the connection, transactions, query and script
// executor of one local database. Shown, it brings each ticked local database up to the latest
// released script (Timer1Timer).
class Taguarde : public platform::TForm {
public:
    explicit Taguarde(QWidget* owner = nullptr);
    ~Taguarde() override;

    QLabel* Label1;
    QLabel* Label2;
    QProgressBar* pb1;
    QTimer* Timer1;

    bde::TSession Session;
    bde::TDatabase Database1{Session};
    bde::TQuery Query3{Session};
    bde::TQuery Query2{Session};
    bde::TDataSource DataSource3;
    bde::TTable Table2{Session};
    bde::TDataSource DataSource2;
    TDBMemo DBMemo1;

    db::TIBDatabase IBDatabase1;
    db::TIBTransaction IBTransaction1;
    db::TIBTransaction IBTransaction2;
    db::TIBQuery IBQuery1;
    TIBScript IBScript1;

    // The program key of the scripts being looked for: "TOVERAL" while a database is processed.
    std::string ProgramKey;

    // The local database list whose ticked entries the run processes (the update form's).
    QPointer<QListWidget> CheckListBox;

    void FormCreate();
    void FormShow();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunDatabase(const std::string& entry);
    void ScriptFailed(const std::string& entry, const std::exception& error, bool& stop);
};

// The wait window the update form keeps for the whole run of the program.
extern Taguarde* aguarde;

// The built-in credentials of `Sistema_my`, stored scrambled.
extern const char* const kStoredUserName;
extern const char* const kStoredPassword;

} // namespace vadoveru::scripts
