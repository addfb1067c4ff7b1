#pragma once
// The reference database Korvalen.db3 beside the program: its one connection, opened on demand
// and encrypted on the spot when it is found plain, and the routines that read it (version,
// national vegetation types, species indicator values, the table browser) or replace its
// indicator tables (the management import of reference workbooks).
//
// The main window owns one TReferenceDatabase beside the project state; dialogs reach the
// connection through it. Statements run on a closed connection reconnect it with the same file
// and key, so callers may close it freely once they are done.

#include "KorvalenConstantsAndTypes.h"
#include "KorvalenError.h"
#include "SheetCells.h"
#include "GeneralFunctions.h"
#include "SqlCipher.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

class TProjectState;
class TReferenceDatabase;

// Registers the compiled-in resources (resources/korvalen.qrc). A resource file inside a static
// library is dropped by the linker unless something refers to it; this is that reference.
// Safe to call more than once.


// The indicator tables the management import may replace: the five terrestrial tables, the
// seven pH tables and the eight aquatic "Aqua_" tables, in that order.
QStringList IndicatorTableNames();
// The name as spelled in IndicatorTableNames() when name is one of them, compared without regard
// to case (SQLite does the same); empty otherwise.
QString FindIndicatorTableName(const QString &name);

// One row of an indicator table for one species.
struct TIndicatorRow
{
    int Vast = 0;          // 0 not fixed, anything else fixed
    double Gewicht = 0;    // weight
    double Value = 0;      // "IN"; 0 when NULL
    bool ValueNull = true; // "IN" was NULL
    bool Fixed() const { return Vast != 0; }
};

// Every row of one indicator table, read with one statement, and found by species number as the
// per-species query "... WHERE nummer = ?" finds them: the same rows in the same order (the
// table's order). Opening a project asks for thousands of species; one query each would decrypt
// and lock the file thousands of times.
//
// Species numbers are whole numbers in the tables the program writes. Whatever SQLite would
// compare in another way (a number that is no 32-bit whole number, a table holding texts or
// reals in nummer) is left to the per-species query itself, so the answer stays SQLite's.
class TIndicatorTableRows
{
public:
    // Raises the errors the per-species query raises (a missing table or column).
    TIndicatorTableRows(TReferenceDatabase &database, const QString &tableName);

    // The rows of one species number, in the table's order, into rows.
    void Find(const QString &speciesNr, std::vector<TIndicatorRow> &rows);

private:
    struct TStoredRow
    {
        int64_t Nummer = 0;
        int64_t Vast = 0; // checked to fit a 32-bit integer when its species asks for it
        double Gewicht = 0;
        double Value = 0;
        bool ValueNull = true;
    };

    TSqlStatement FQuery; // the per-species query, for what the rows below cannot answer
    QString FVastColumn;
    std::vector<TStoredRow> FRows; // by Nummer, then in the table's order
    bool FWholeNumbers = true;     // every nummer is a whole number (or NULL, which matches none)
};

// A whole table for the table browser: column names and rows of values (integers as qlonglong,
// reals as double, texts as QString, NULL as an invalid QVariant).
struct TBrowseTable
{
    QStringList Columns;
    std::vector<QVariantList> Rows;
};

// Opens a reference workbook and gives the sheet that is active in it. Raises an error when the
// file cannot be read.
using TSheetLoader = std::function<std::unique_ptr<ISheetCells>(const QString &fileName)>;
std::unique_ptr<ISheetCells> LoadMotherTableSheet(const QString &fileName);

// The reference database is not in the program folder; the message is the one the user sees.
class EDatabaseMissing : public EKorvalenError
{
public:
    using EKorvalenError::EKorvalenError;
};

class TReferenceDatabase
{
public:
    // applicationPath: the program folder, where DatabaseFileName lies.
    explicit TReferenceDatabase(const QString &applicationPath = QString());
    TReferenceDatabase(const TReferenceDatabase &) = delete;
    TReferenceDatabase &operator=(const TReferenceDatabase &) = delete;

    QString ApplicationPath() const { return FApplicationPath; }
    void SetApplicationPath(const QString &applicationPath);
    QString DatabasePath() const;

    // The connection itself (SQLite3Db), for the project dialog's own queries.
    TSqlCipherDatabase &SQLite3Db() { return FDb; }

    // Shows "databaseversie: <version>" in the window's version pane. Without it the text goes
    // to UI().setStatus.
    std::function<void(const QString &)> OnShowVersion;
    // Shows text through OnShowVersion, or as the status without it.
    void ShowVersion(const QString &text);
    // Ends the program after the missing-database message. Without it the process exits with
    // code 1. If it returns, OpenDatabase raises the same message as an error.
    std::function<void()> OnTerminate;
    // Reads the sheet of one reference workbook; LoadMotherTableSheet unless replaced.
    TSheetLoader SheetLoader;

    // Connects if not connected: a missing file shows "De database '%s' ontbreekt." and ends
    // the program; a plain file is encrypted with DatabasePassword() in place; an encrypted one
    // is opened with it and, when _decrypt, made plain (a plain file then stays plain). Then
    // shows the version.
    void OpenDatabase(bool _decrypt);
    // OpenDatabase without its report of a missing file: raises EDatabaseMissing instead. It
    // shows no message and ends nothing (the version still goes to ShowVersion), so another
    // thread may open the database.
    void ConnectDatabase(bool _decrypt);
    // What OpenDatabase does with a missing file: shows "De database '%s' ontbreekt." and ends
    // the program (OnTerminate); raises the message as an error should that return.
    [[noreturn]] void ReportMissingDatabase();
    void CloseDatabase();
    bool Connected() const { return FDb.Connected(); }
    // True when the file cannot be read without the key.
    bool IsDatabaseEncrypted() const;

    // The last row's versie of table versie; empty when it has none.
    QString GetDatabaseVersion();

    // Fills FNationalTypes with national type code (trimmed) -> Dutch name from the 'DORN'
    // types, then closes the connection (also after an error). A code found twice raises an
    // error.
    void LoadNationalTypes(TProjectState &state);

    // The statement "SELECT vast, gewicht, "IN" FROM <table> WHERE nummer = ?" for one indicator
    // table; bind a species number with BindSpeciesNr, step, Reset, bind the next. The table name
    // is quoted as an identifier and the number is always a bound value, never SQL text.
    TSqlStatement PrepareSpeciesIndicatorQuery(const QString &tableName);
    // A whole number (blanks around it allowed) is bound as an integer, anything else as text,
    // which matches no row.
    static void BindSpeciesNr(TSqlStatement &query, const QString &speciesNr);
    static TIndicatorRow ReadIndicatorRow(const TSqlStatement &query);
    // A read transaction around many queries, so the file is locked and checked once rather than
    // per statement; empty when a transaction is open already. Ends (nothing was written) when
    // the object goes: let the statements read within it go first.
    std::unique_ptr<TSqlTransaction> BeginRead();
    // All rows of one species in one indicator table, in the table's order.
    std::vector<TIndicatorRow> QuerySpeciesIndicators(const QString &tableName,
                                                      const QString &speciesNr);

    // Table browser: the tables to offer (all but versie, vegetatietypen, levensengroeivormen
    // and storingssoorten), sorted; and one table read whole, ordered by its second column,
    // optionally only the rows with vast <> 0. The name is quoted as an identifier.
    QStringList BrowseTableNames();
    TBrowseTable ReadBrowseTable(const QString &tableName, bool onlyFixed);

    // The management import: asks for the folder (remembered as Algemeen/FolderMoederTabellen)
    // and imports its "*.xlsx" files.
    void ImportExcelMotherTables();
    // Replaces each file's indicator table (named by the file) with the file's rows, all in one
    // transaction: any error rolls everything back and shows "Fout in tabel %s (rij %u)" with
    // the error; a file named after no indicator table is reported and skipped, and its table
    // is left alone. Ends with "Klaar".
    void ImportMotherTables(const QStringList &fileNames);

private:
    // Connects for a query: OpenDatabase on first use, else the reconnect of the connection.
    void EnsureOpen();
    void ImportOneTable(const QString &tableName, const ISheetCells &sheet, uint32_t &row);

    QString FApplicationPath;
    TSqlCipherDatabase FDb;
};

// The reference database opened on a thread of its own while the caller goes on: the batch run
// reads its table meanwhile. The thread shows nothing and ends nothing; what it meets is handed
// to the thread that waits, which reports it as OpenDatabase would have, so a failure to open
// comes first, in the same words, as when the database was opened before anything else.
class TDatabaseOpening
{
public:
    // Checks on this thread that the file is there: a missing one is reported here and now, as
    // OpenDatabase reports it, before anything else; so is a database connected already.
    explicit TDatabaseOpening(TReferenceDatabase &database);
    // Joins the thread; a failure nobody waited for is dropped.
    ~TDatabaseOpening();
    TDatabaseOpening(const TDatabaseOpening &) = delete;
    TDatabaseOpening &operator=(const TDatabaseOpening &) = delete;

    // Opens the database on a thread of its own; nothing when the constructor settled it.
    void Start();
    // Until the database is open, on this thread when Start was not called. The version found is
    // shown here. A file gone since the check is reported here as missing and ends the program
    // as OpenDatabase does; any other failure of the opening is raised here, once.
    void Wait();

private:
    void Join();

    TReferenceDatabase &FDatabase;
    bool FPending = false; // checked, but not opened yet
    std::function<void(const QString &)> FShowVersion;
    QString FVersion;
    std::exception_ptr FFailure;
    std::thread FThread;
};
