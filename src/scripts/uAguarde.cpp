/*
 * Builds the wait window and wires its data objects: the `Sistema_my` queries and table are
 * chained master to detail, so the memo reads the text of the script row Query2 is on, and the
 * local connection gets two transactions, one for scripts and one for the VERSAO table. Showing
 * the window from code starts a 100 ms timer whose handler does the whole run. An error that
 * escapes the run closes every data set and the local connection, closes the window and reports
 * the error. FormCreate runs from the constructor, so Database1 has its login parameters before
 * anything opens it.
 */
#include "scripts/uAguarde.h"

#include <QShowEvent>

#include "core/Text1252.h"
#include "core/Unscramble.h"
#include "platform/Application.h"
#include "platform/QtText.h"

namespace vadoveru::scripts {

// The destructor sets this back to null only when it points at the window being destroyed.
Taguarde* aguarde = nullptr;

// Kept scrambled; FormCreate passes both through Unscramble to build the login parameters of
// Database1.
const char* const kStoredUserName = "2|gju|kx{";
const char* const kStoredPassword = "7\x8bvy\x84\x8bz\x87\x8a";

std::vector<std::string> TDBMemo::Lines() const {
    // A memo with no data source, no data set or a closed data set has no lines, so Table2 must be
    // open while Lines is read.
    if (!DataSource || !DataSource->DataSet || !DataSource->DataSet->Active())
        return {};
    return DataSource->DataSet->FieldByName(DataField).AsLines();
}

Taguarde::Taguarde(QWidget* owner) : TForm(owner) {
    setObjectName("aguarde");
    setWindowTitle("Aviso");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint); // no border and no border icons
    SetFixedClientSize(183, 90);
    setStyleSheet("Taguarde, QDialog { background: black; }");

    Label1 = new QLabel("Aguarde...", this);
    Label1->setObjectName("Label1");
    Label1->setFont(platform::MakeFont("Verdana", 16, true));
    Label1->setStyleSheet("color: white;");
    Label1->setGeometry(8, 8, 167, 24);
    Label2 = new QLabel("Verificando Scripts", this);
    Label2->setObjectName("Label2");
    Label2->setStyleSheet("color: white;");
    Label2->setGeometry(8, 36, 167, 18);
    pb1 = new QProgressBar(this);
    pb1->setObjectName("pb1");
    pb1->setGeometry(8, 62, 167, 16);
    // The bar's minimum is 1, not 0; RunDatabase clamps each value it sets to this range.
    pb1->setRange(1, 100);
    pb1->setValue(1);
    pb1->setTextVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    // Timer1Timer stops the timer first, so each start of the timer gives one run.
    connect(Timer1, &QTimer::timeout, this, [this] {
        try {
            Timer1Timer();
        } catch (const std::exception& error) {
            // The run stopped on an error it does not handle: the script list and the local database
            // are let go (a later run starts from the database's own version), the window goes away
            // and the message is shown.
            Timer1->stop();
            Table2.Close();
            Query2.Close();
            Query3.Close();
            IBQuery1.Close();
            if (IBDatabase1.Connected())
                IBDatabase1.Close();
            close();
            platform::HandleException(error);
        }
    });

    Database1.DatabaseName = "Sistema_my";
    Database1.AliasName = "Check";
    Database1.LoginPrompt = false;
    // This design-time listing is replaced by RunDatabase before Query2 or Query3 is opened.
    const std::vector<std::string> design = {"SELECT PROGRAMA, VERSAO, DATA FROM scripts",
                                             "ORDER BY PROGRAMA,VERSAO"};
    Query3.DatabaseName = "Sistema_my";
    Query3.SQL = design;
    Query2.DatabaseName = "Sistema_my";
    Query2.SQL = design;
    // Table2 follows the programa and versao of Query2's current row through DataSource3, and
    // DBMemo1 reads Table2's texto field through DataSource2, so moving Query2 chooses the script
    // text.
    DataSource3.DataSet = &Query2;
    Table2.DatabaseName = "Sistema_my";
    Table2.TableName = "scripts";
    Table2.IndexFieldNames = "programa;versao";
    Table2.MasterFields = "programa;versao";
    Table2.MasterSource = &DataSource3;
    DataSource2.DataSet = &Table2;
    DBMemo1.DataSource = &DataSource2;
    DBMemo1.DataField = "texto";

    // Every local database is opened with these fixed login parameters, SQL dialect 1 and no login
    // prompt.
    IBDatabase1.Params = {"user_name=ROOT", "password=418637"};
    IBDatabase1.SQLDialect = 1;
    IBDatabase1.LoginPrompt = false;
    IBDatabase1.DefaultTransaction = &IBTransaction1;
    IBTransaction1.DefaultDatabase = &IBDatabase1;
    IBTransaction2.DefaultDatabase = &IBDatabase1;
    IBQuery1.Database = &IBDatabase1;
    // IBQuery1 uses IBTransaction2 while IBScript1 uses IBTransaction1, so the VERSAO reads and
    // writes commit or roll back apart from the scripts' work.
    IBQuery1.Transaction = &IBTransaction2;
    IBScript1.Database = &IBDatabase1;
    IBScript1.Transaction = &IBTransaction1;
    IBScript1.Terminator = ";";

    FormCreate();
}

Taguarde::~Taguarde() {
    // Close the local connection before the transactions and queries that refer to it go away.
    IBQuery1.Close();
    if (IBDatabase1.Connected())
        IBDatabase1.Close();
    if (aguarde == this)
        aguarde = nullptr;
}

void Taguarde::FormCreate() {
    // Clearing first keeps a second call from adding another user name and password.
    Database1.Params.clear();
    Database1.Params.push_back("USER NAME=" + Unscramble(kStoredUserName));
    Database1.Params.push_back("PASSWORD=" + Unscramble(kStoredPassword));
    ProgramKey.clear();
}

void Taguarde::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // Only a show made from code starts the run; a show event sent by the window system does not
    // start it again.
    if (!event->spontaneous())
        FormShow();
}

void Taguarde::FormShow() {
    // The run begins on the first tick, 100 ms later, not inside the show itself.
    Timer1->start();
}

} // namespace vadoveru::scripts
