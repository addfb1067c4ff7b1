/*
 * Manages the SQLCipher reference database. It finds the file in the program folder and opens it
 * with the configured key, either encrypting a plain file or decrypting on request. It reads the
 * version, the national vegetation types, species indicator rows and whole tables for browsing.
 * Indicator tables can be refilled from workbooks inside one transaction, each file matched by
 * name to a known indicator table. TIndicatorTableRows loads a whole table, sorted by species
 * number, for repeated lookups. TDatabaseOpening opens the connection on a worker thread and
 * reports the outcome when Wait is called.
 */
#include "KorvalenDatabase.h"

#include "GeneralFunctions.h"
#include "KorvalenEcoParams.h"
#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "NumberFormat.h"
#include "SettingsStore.h"
#include "UserInteraction.h"
#include "Workbook.h"
#include "WorkbookFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

QStringList IndicatorTableNames()
{
    // Each call loads both parameter sets, and FindIndicatorTableName calls this once for every
    // name it looks up.
    QStringList names;
    TEcoParams terrestrial;
    terrestrial.Load(TEcoSystem::esTerrestrisch);
    for (int i = 0; i < terrestrial.ItemCount(); ++i)
        if (!terrestrial[i].DbTableName.isEmpty()) // pH: one table per landscape, below
            names << terrestrial[i].DbTableName;
    for (const char *ph : PHTables)
        names << QString::fromLatin1(ph);
    TEcoParams aquatic;
    aquatic.Load(TEcoSystem::esAquatisch);
    for (int i = 0; i < aquatic.ItemCount(); ++i)
        names << aquatic[i].DbTableName;
    return names;
}

QString FindIndicatorTableName(const QString &name)
{
    // Returns the database's own spelling, so a file named in a different case still addresses the
    // right table. An empty result means the name is unknown.
    for (const QString &known : IndicatorTableNames())
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    return QString();
}

std::unique_ptr<ISheetCells> LoadMotherTableSheet(const QString &fileName)
{
    TWorkbook workbook = LoadWorkbook(fileName); // reference workbooks have no password
    // A workbook without sheets is an error rather than an empty table; otherwise only the active
    // sheet is read.
    if (workbook.SheetCount() == 0)
        throw EKorvalenError(QStringLiteral("Werkmap '%1' bevat geen werkblad").arg(fileName));
    return std::make_unique<TSheet>(std::move(workbook.ActiveSheet()));
}

namespace {

const QString VersionStatusPrefix = QStringLiteral("databaseversie: ");

// Cells outside the used range read as empty, whatever the sheet implementation does there.
QString Cell(const ISheetCells &sheet, int row1, int col1)
{
    // Rows and columns count from 1, and anything past RowCount or ColCount reads as empty.
    if (row1 > sheet.RowCount() || col1 > sheet.ColCount())
        return QString();
    return sheet.CellText(row1, col1);
}

// True when the cell holds a (finite) number. A workbook's sheet knows its cell types, and there
// a text that looks like a number is still a text; other sheets have only texts to go by.
bool CellNumber(const ISheetCells &sheet, int row1, int col1, double &value)
{
    // On a typed sheet only Number cells count, so a cell holding the text "12" is not a number.
    // NaN and infinity are refused on both paths.
    if (const auto *typed = dynamic_cast<const TSheet *>(&sheet)) {
        if (row1 > typed->RowCount() || col1 > typed->ColCount()
            || typed->Kind(row1, col1) != TCellKind::Number)
            return false;
        value = typed->Number(row1, col1);
        return std::isfinite(value);
    }
    double v = 0;
    if (!NumberFormat::ParseDouble(Cell(sheet, row1, col1), v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double RequireNumber(const ISheetCells &sheet, int row1, int col1)
{
    double value = 0;
    // The message names the column and the cell's text; the importer adds the table and row.
    if (!CellNumber(sheet, row1, col1, value))
        throw EKorvalenError(QStringLiteral("Kolom %1 bevat geen getal: '%2'")
                                 .arg(col1)
                                 .arg(Cell(sheet, row1, col1)));
    return value;
}

// The whole-number part, as the reference workbooks' numbers are stored.
int TruncToInt32(double value, int col1)
{
    // Truncates toward zero, so 12.9 gives 12 and -3.7 gives -3. The range check comes after
    // truncation, so 2147483647.5 still fits.
    const double whole = std::trunc(value);
    if (whole < double(std::numeric_limits<int32_t>::min())
        || whole > double(std::numeric_limits<int32_t>::max()))
        throw EKorvalenError(QStringLiteral("Kolom %1: %2 past niet in een geheel getal van 32 bits")
                                 .arg(col1)
                                 .arg(NumberFormat::FormatFixed(value, 0)));
    return int(whole);
}


} // namespace

// --- connection ----------------------------------------------------------------------------

TReferenceDatabase::TReferenceDatabase(const QString &applicationPath)
    : FApplicationPath(applicationPath)
{
}

void TReferenceDatabase::SetApplicationPath(const QString &applicationPath)
{
    // An unchanged path keeps the connection. Clearing the file name makes EnsureOpen go through
    // the full opening for the new path.
    if (applicationPath == FApplicationPath)
        return;
    CloseDatabase();
    FDb.SetFileName(QString());
    FApplicationPath = applicationPath;
}

QString TReferenceDatabase::DatabasePath() const
{
    // An empty application path falls back to the executable's folder.
    const QDir folder(FApplicationPath.isEmpty() ? QCoreApplication::applicationDirPath()
                                                 : FApplicationPath);
    const QString exact = folder.filePath(DatabaseFileName);
    if (QFileInfo::exists(exact))
        return exact;
    // The file was found without regard to case where the program came from; keep that.
    const QStringList matches =
        folder.entryList(QStringList(DatabaseFileName), QDir::Files, QDir::Name);
    // When no file matches, the exact path is returned, and the caller then finds it missing.
    return matches.isEmpty() ? exact : folder.filePath(matches.first());
}

namespace {

QString MissingDatabaseMessage()
{
    return QStringLiteral("De database '%1' ontbreekt.").arg(DatabaseFileName);
}

} // namespace

void TReferenceDatabase::OpenDatabase(bool _decrypt)
{
    try {
        // Only a missing file is handled here; any other opening error reaches the caller.
        ConnectDatabase(_decrypt);
    } catch (const EDatabaseMissing &) {
        ReportMissingDatabase();
    }
}

void TReferenceDatabase::ReportMissingDatabase()
{
    const QString message = MissingDatabaseMessage();
    // The error is shown first, then OnTerminate runs if set; std::exit is used only when no
    // handler is set. The throw is reached when OnTerminate returns, so the caller never continues
    // as if the database were open.
    ShowError(message);
    if (OnTerminate)
        OnTerminate();
    else
        std::exit(EXIT_FAILURE);
    throw EKorvalenError(message);
}

void TReferenceDatabase::ConnectDatabase(bool _decrypt)
{
    // An open connection is reused as is; nothing is checked or re-keyed again.
    if (FDb.Connected())
        return;
    const QString path = DatabasePath();
    if (!QFileInfo(path).isFile())
        throw EDatabaseMissing(MissingDatabaseMessage());
    FDb.SetFileName(path);
    try {
        // Four cases. An encrypted file is opened with the key and, on _decrypt, rekeyed with an
        // empty key. A plain file stays plain on _decrypt and is otherwise encrypted with the
        // configured key.
        if (IsDatabaseEncrypted()) {
            FDb.Open(path, DatabasePassword());
            if (_decrypt)
                FDb.Rekey(QString());
        } else {
            FDb.Open(path, QString());
            // Asked to decrypt, a plain file stays plain: encrypting it here would leave it
            // encrypted by the very action that is meant to make it readable.
            if (!_decrypt)
                FDb.Rekey(DatabasePassword());
        }
    } catch (...) {
        // Half-way (say, opened plain but not yet encrypted) must not count as open: the next
        // use tries the whole opening again.
        FDb.Close();
        throw;
    }
    // The version is reported only after a complete opening. ShowVersion hands it to OnShowVersion
    // when that is set, which TDatabaseOpening uses to capture it on its thread.
    ShowVersion(VersionStatusPrefix + GetDatabaseVersion());
}

void TReferenceDatabase::CloseDatabase()
{
    FDb.Close();
}

bool TReferenceDatabase::IsDatabaseEncrypted() const
{
    // Before the first opening the file name is empty, so the path is worked out again.
    return TSqlCipherDatabase::IsEncryptedFile(FDb.FileName().isEmpty() ? DatabasePath()
                                                                        : FDb.FileName());
}

void TReferenceDatabase::EnsureOpen()
{
    // No file name means the database was never opened here or its path changed, so the full
    // opening runs; otherwise the known file is reconnected.
    if (FDb.FileName().isEmpty())
        OpenDatabase(false);
    else
        FDb.Connect();
}

void TReferenceDatabase::ShowVersion(const QString &text)
{
    if (OnShowVersion)
        OnShowVersion(text);
    else
        UI().setStatus(text);
}

QString TReferenceDatabase::GetDatabaseVersion()
{
    EnsureOpen();
    TSqlStatement query = FDb.Prepare(QStringLiteral("SELECT versie FROM versie"));
    QString version;
    // Every row is read and the last one's value wins. An empty table gives an empty version.
    while (query.Step())
        version = query.ColumnText(0);
    return version;
}

void TReferenceDatabase::LoadNationalTypes(TProjectState &state)
{
    // Cleared before opening, so a failure leaves no stale types behind.
    state.FNationalTypes.clear();
    OpenDatabase(false);
    // The connection is closed whatever happens; statements still open are finalised with it.
    struct TCloser
    {
        TReferenceDatabase &Db;
        ~TCloser() { Db.CloseDatabase(); }
    } closer{*this};
    TSqlStatement query = FDb.Prepare(QStringLiteral(
        "SELECT syntaxoncode, wetnaam, nednaam FROM vegetatietypen WHERE classificatie='DORN'"));
    while (query.Step()) {
        const QString code = query.ColumnText(0).trimmed();
        // Codes are trimmed before the duplicate check, so "A1" and "A1 " collide. Only the Dutch
        // name (column 2) is stored in the map.
        if (!state.FNationalTypes.emplace(code, query.ColumnText(2)).second)
            throw EKorvalenError(QStringLiteral("Dubbele code '%1' in vegetatietypen").arg(code));
    }
}

// --- species indicator values --------------------------------------------------------------

TSqlStatement TReferenceDatabase::PrepareSpeciesIndicatorQuery(const QString &tableName)
{
    EnsureOpen();
    // The table name cannot be bound, so it is quoted as an identifier; the species number stays a
    // parameter.
    return FDb.Prepare(QStringLiteral("SELECT vast, gewicht, \"IN\" FROM %1 WHERE nummer = ?")
                           .arg(TSqlCipherDatabase::QuoteIdentifier(tableName)));
}

void TReferenceDatabase::BindSpeciesNr(TSqlStatement &query, const QString &speciesNr)
{
    // The Reset lets one prepared statement serve many species in turn.
    query.Reset();
    int number = 0;
    // A numeric species number binds as an integer so it matches integer-stored nummer values;
    // anything else binds as text.
    if (NumberFormat::ParseInt(speciesNr, number))
        query.BindInt(1, number);
    else
        query.BindText(1, speciesNr);
}

TIndicatorRow TReferenceDatabase::ReadIndicatorRow(const TSqlStatement &query)
{
    TIndicatorRow row;
    row.Vast = query.ColumnInt(0);
    row.Gewicht = query.ColumnDouble(1);
    // ValueNull keeps a NULL value apart from a real 0.
    row.ValueNull = query.IsNull(2);
    row.Value = row.ValueNull ? 0 : query.ColumnDouble(2);
    return row;
}

std::unique_ptr<TSqlTransaction> TReferenceDatabase::BeginRead()
{
    EnsureOpen();
    // Inside a running transaction no nested one is started. A nullptr tells the caller that the
    // outer transaction already covers the reads.
    if (FDb.InTransaction())
        return nullptr;
    return std::make_unique<TSqlTransaction>(FDb);
}

TIndicatorTableRows::TIndicatorTableRows(TReferenceDatabase &database, const QString &tableName)
    : FQuery(database.PrepareSpeciesIndicatorQuery(tableName))
{
    // The columns in the per-species query's order, so a missing one is reported alike.
    TSqlStatement all = database.SQLite3Db().Prepare(
        QStringLiteral("SELECT vast, gewicht, \"IN\", nummer FROM %1")
            .arg(TSqlCipherDatabase::QuoteIdentifier(tableName)));
    // Passed to CheckedInt with each stored vast when Find narrows it.
    FVastColumn = all.ColumnName(0);
    while (all.Step()) {
        // Rows with a NULL nummer are skipped. A single non-integer nummer abandons the cache, and
        // Find then uses the per-species query for every lookup.
        switch (all.ColumnType(3)) {
        case TSqlColumnType::ctInteger:
            break;
        case TSqlColumnType::ctNull:
            continue;
        default:
            FWholeNumbers = false;
            FRows.clear();
            return;
        }
        TStoredRow row;
        row.Nummer = all.ColumnInt64(3);
        row.Vast = all.ColumnInt64(0);
        row.Gewicht = all.ColumnDouble(1);
        row.ValueNull = all.IsNull(2);
        row.Value = row.ValueNull ? 0 : all.ColumnDouble(2);
        FRows.push_back(row);
    }
    // Sorting on nummer lets Find use lower_bound. The stable sort keeps one species' rows in the
    // order the query returned them.
    std::stable_sort(FRows.begin(), FRows.end(),
                     [](const TStoredRow &a, const TStoredRow &b) { return a.Nummer < b.Nummer; });
}

void TIndicatorTableRows::Find(const QString &speciesNr, std::vector<TIndicatorRow> &rows)
{
    rows.clear();
    int number = 0;
    // The cache is used only when every stored nummer was an integer and the requested number
    // parses as one. For example, "123" yields all cached rows with nummer 123, or none.
    if (FWholeNumbers && NumberFormat::ParseInt(speciesNr, number)) {
        auto first = std::lower_bound(FRows.begin(), FRows.end(), int64_t(number),
                                      [](const TStoredRow &r, int64_t n) { return r.Nummer < n; });
        for (; first != FRows.end() && first->Nummer == number; ++first) {
            TIndicatorRow row;
            // vast is cached as 64 bits and narrowed here, for each row as it is returned.
            row.Vast = TSqlStatement::CheckedInt(first->Vast, FVastColumn);
            row.Gewicht = first->Gewicht;
            row.Value = first->Value;
            row.ValueNull = first->ValueNull;
            rows.push_back(row);
        }
        return;
    }
    // Text species numbers, and every lookup in a table with non-integer numbers, go through the
    // prepared query instead.
    TReferenceDatabase::BindSpeciesNr(FQuery, speciesNr);
    while (FQuery.Step())
        rows.push_back(TReferenceDatabase::ReadIndicatorRow(FQuery));
}

std::vector<TIndicatorRow> TReferenceDatabase::QuerySpeciesIndicators(const QString &tableName,
                                                                      const QString &speciesNr)
{
    // Prepares a new statement on each call, whereas TIndicatorTableRows serves many lookups in
    // one table.
    TSqlStatement query = PrepareSpeciesIndicatorQuery(tableName);
    BindSpeciesNr(query, speciesNr);
    std::vector<TIndicatorRow> rows;
    while (query.Step())
        rows.push_back(ReadIndicatorRow(query));
    return rows;
}

// --- table browser -------------------------------------------------------------------------

QStringList TReferenceDatabase::BrowseTableNames()
{
    EnsureOpen();
    // Lists every table except four fixed ones, matched case-insensitively, sorted by name.
    TSqlStatement query = FDb.Prepare(QStringLiteral(
        "SELECT [name] FROM sqlite_master WHERE [type]='table' AND NOT LOWER([name]) IN "
        "('versie', 'vegetatietypen', 'levensengroeivormen', 'storingssoorten') ORDER BY 1"));
    QStringList names;
    while (query.Step())
        names << query.ColumnText(0);
    return names;
}

TBrowseTable TReferenceDatabase::ReadBrowseTable(const QString &tableName, bool onlyFixed)
{
    EnsureOpen();
    QString sql = QStringLiteral("SELECT * FROM ") + TSqlCipherDatabase::QuoteIdentifier(tableName);
    // onlyFixed keeps rows whose vast is non-zero. ORDER BY 2 sorts on the second column, whatever
    // that column is called.
    if (onlyFixed)
        sql += QStringLiteral(" WHERE vast<>0");
    sql += QStringLiteral(" ORDER BY 2");
    TSqlStatement query = FDb.Prepare(sql);
    TBrowseTable table;
    for (int c = 0; c < query.ColumnCount(); ++c)
        table.Columns << query.ColumnName(c);
    while (query.Step()) {
        QVariantList values;
        for (int c = 0; c < table.Columns.size(); ++c) {
            // Each cell's stored type decides its QVariant type, so one column may mix integers,
            // floats, nulls and texts; any other type is read as text.
            switch (query.ColumnType(c)) {
            case TSqlColumnType::ctInteger:
                values << QVariant(qlonglong(query.ColumnInt64(c)));
                break;
            case TSqlColumnType::ctFloat:
                values << QVariant(query.ColumnDouble(c));
                break;
            case TSqlColumnType::ctNull:
                values << QVariant();
                break;
            default:
                values << QVariant(query.ColumnText(c));
                break;
            }
        }
        table.Rows.push_back(std::move(values));
    }
    return table;
}

// --- management import ---------------------------------------------------------------------

void TReferenceDatabase::ImportExcelMotherTables()
{
    OpenDatabase(false);
    const QString settingKey = QStringLiteral("Algemeen/FolderMoederTabellen");
    // The last chosen folder is offered again. Cancelling gives an empty result and ends here
    // without changes.
    const QString folder = UI().chooseFolder(QString(), OpenSettings()->value(settingKey).toString());
    if (folder.isEmpty())
        return;
    {
        auto settings = OpenSettings();
        settings->setValue(settingKey, folder);
        // sync writes the choice at once.
        settings->sync();
    }
    const QDir dir(folder);
    QStringList files;
    // Only .xlsx files are taken, in the order the directory lists them.
    for (const QString &name :
         dir.entryList(QStringList(QStringLiteral("*.xlsx")), QDir::Files, QDir::Unsorted))
        files << dir.filePath(name);
    ImportMotherTables(files);
}

void TReferenceDatabase::ImportMotherTables(const QStringList &fileNames)
{
    if (fileNames.isEmpty())
        return;
    EnsureOpen();
    TBusyCursor busy;
    // SheetLoader, when set, replaces the workbook reader.
    const TSheetLoader load = SheetLoader ? SheetLoader : TSheetLoader(LoadMotherTableSheet);
    QString table;
    uint32_t row = 0;
    // One transaction spans all files, so any error rolls back every table, including those
    // already refilled.
    FDb.BeginTransaction();
    try {
        for (const QString &fileName : fileNames) {
            // A failure before a workbook's first row names row 0 of that workbook, not the last
            // row of the one before it.
            row = 0;
            table = QFileInfo(fileName).completeBaseName();
            const QString known = FindIndicatorTableName(table);
            if (known.isEmpty()) {
                // Only indicator tables may be emptied and refilled from a workbook: a stray
                // file must not wipe the species list or the version table.
                ShowWarning(QStringLiteral("Bestand '%1' overgeslagen: '%2' is geen indicatortabel.")
                                .arg(QFileInfo(fileName).fileName(), table));
                continue;
            }
            table = known;
            const std::unique_ptr<ISheetCells> sheet = load(fileName);
            // A loader that returns null becomes an error, which rolls back everything imported so
            // far.
            if (!sheet)
                throw EKorvalenError(
                    QStringLiteral("Werkmap '%1' kan niet worden gelezen").arg(fileName));
            ImportOneTable(table, *sheet, row);
        }
        FDb.Commit();
    } catch (const std::exception &e) {
        try {
            // A failing rollback is swallowed, so the error that caused it is the one reported.
            FDb.Rollback();
        } catch (const std::exception &) {
            // The report below names the first error, which is the one that matters.
        }
        // row is the sheet row being imported, counted from 1, or 0 when the failure came before
        // the first row.
        ShowWarning(QStringLiteral("Fout in tabel %1 (rij %2)").arg(table).arg(row)
                    + QLatin1Char('\n') + ErrorText(e));
        return;
    }
    // Runs only after a successful commit, compacting the file now that tables were emptied and
    // refilled.
    FDb.Exec(QStringLiteral("VACUUM"));
    ShowInfo(QStringLiteral("Klaar"));
}

void TReferenceDatabase::ImportOneTable(const QString &tableName, const ISheetCells &sheet,
                                        uint32_t &row)
{
    const QString quoted = TSqlCipherDatabase::QuoteIdentifier(tableName);
    // The table is emptied first; on failure the caller's transaction restores it.
    FDb.Exec(QStringLiteral("DELETE FROM %1").arg(quoted));
    TSqlStatement insert = FDb.Prepare(
        QStringLiteral("INSERT INTO %1 (nummer, wet_naam, ned_naam, vast, gewicht, \"IN\") "
                       "VALUES (?, ?, ?, ?, ?, ?)")
            .arg(quoted));
    const int lastRow = sheet.RowCount();
    // Row 1 is the heading row and is never read.
    for (int r = 2; r <= lastRow; ++r) {
        // Set before any check, so the caller's message names the failing row.
        row = uint32_t(r);
        double number = 0;
        if (!CellNumber(sheet, r, 1, number))
            continue; // headings, notes and blank rows between the species
        const int nummer = TruncToInt32(number, 1);
        const int vast = TruncToInt32(RequireNumber(sheet, r, 4), 4);
        const int gewicht = TruncToInt32(RequireNumber(sheet, r, 5), 5);
        double value = 0;
        // An empty value cell stores 0. A fixed row (vast 1) warns with only the table name, once
        // for each such row.
        if (Cell(sheet, r, 6).isEmpty()) {
            if (vast == 1)
                ShowWarning(tableName); // a fixed species without a value gets 0
        } else {
            value = RequireNumber(sheet, r, 6);
        }
        insert.BindInt(1, nummer);
        insert.BindText(2, Cell(sheet, r, 2));
        insert.BindText(3, Cell(sheet, r, 3));
        // A fixed row is written as -1 rather than 1; other vast values go in as read.
        insert.BindInt(4, vast == 1 ? -1 : vast);
        insert.BindInt(5, gewicht);
        insert.BindDouble(6, value);
        insert.Step();
        // The reset after each step readies the statement for the next row.
        insert.Reset();
    }
}

// --- opening on a thread of its own -------------------------------------------------------

TDatabaseOpening::TDatabaseOpening(TReferenceDatabase &database) : FDatabase(database)
{
    // When already connected or the file is absent, the database opens synchronously here, so a
    // missing file is reported at once. Only a present, closed database is left for Start.
    if (database.Connected() || !QFileInfo(database.DatabasePath()).isFile())
        database.OpenDatabase(false);
    else
        FPending = true;
}

TDatabaseOpening::~TDatabaseOpening()
{
    // Joining on destruction keeps the thread from outliving this object and restores the version
    // callback.
    Join();
}

void TDatabaseOpening::Start()
{
    // Does nothing when nothing is pending or a thread is already running.
    if (!FPending || FThread.joinable())
        return;
    // The version is kept for the waiting thread to show; nothing else of the database speaks.
    FShowVersion = FDatabase.OnShowVersion;
    FDatabase.OnShowVersion = [this](const QString &text) { FVersion = text; };
    FThread = std::thread([this] {
        try {
            FDatabase.ConnectDatabase(false);
        } catch (...) {
            // Exceptions cannot leave the thread, so they are captured here and rethrown in Wait.
            FFailure = std::current_exception();
        }
    });
}

void TDatabaseOpening::Join()
{
    if (!FThread.joinable())
        return;
    FThread.join();
    FDatabase.OnShowVersion = FShowVersion;
}

void TDatabaseOpening::Wait()
{
    if (!FPending)
        return;
    // Start was never called, so the database opens on the calling thread instead.
    if (!FThread.joinable()) {
        FPending = false;
        FDatabase.OpenDatabase(false);
        return;
    }
    Join();
    FPending = false;
    if (!FFailure) {
        // The version captured on the worker is shown now, on the caller's thread.
        FDatabase.ShowVersion(FVersion);
        return;
    }
    const std::exception_ptr failure = FFailure;
    // Cleared before the rethrow so the failure is not kept for a later call.
    FFailure = nullptr;
    try {
        // A missing file gets the usual report and ends the run; any other failure reaches the
        // caller.
        std::rethrow_exception(failure);
    } catch (const EDatabaseMissing &) {
        FDatabase.ReportMissingDatabase();
    }
}
