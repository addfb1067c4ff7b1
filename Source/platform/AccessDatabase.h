#pragma once
// Access databases (".mdb", ".accdb") read with libmdb, read-only: the names of the user tables
// and whole tables as typed values. Nothing on this system writes an Access file.
//
// libmdb is not made for damaged files: one bad byte in a catalogue can make it allocate until
// the system gives out, and the next damaged file will find another such fault. So libmdb never
// runs in this process. Each request starts the small reader korvalen_access_reader beside the
// program, limited in memory and processor time and stopped after a wall-clock limit, and takes
// its answer through a pipe, checked item by item (AccessExchange.h). A reader that dies, runs
// over a limit or ends without its closing record gives an error with the reason; what libmdb
// prints never reaches the terminal, only the message, and only the first line of it.
//
// A table is whole only when the reader gave as many rows as its definition states: a damaged
// page makes libmdb end a table early without a word, and a short table must not pass for the
// map. libmdb takes more on trust, which the reader checks against the file itself: a file that
// is not a whole number of pages is refused, and a table whose row lacks its primary key or
// repeats one (a damaged row, a page overwritten with another of its table) or whose long text
// comes from anything but its own row of long values cannot be read.
//
// libmdb cannot tell an empty text from a NULL one: both come out as a NULL (invalid QVariant).
//
// A request may take up to the wall-clock limit. Without a watcher the caller waits, blocked, as a
// batch run or a test wants; with one, the wait runs the thread's event loop, so a window keeps
// painting, shows how far the reading is and can stop it.

#include "KorvalenError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// One table read whole. Values: integers as qlonglong, reals, currency and decimals as double,
// dates as QDateTime, Booleans as bool, texts as QString, NULL as an invalid QVariant; binary
// columns are read as NULL.
struct TAccessTable
{
    QString Name;                    // as the database spells it
    QStringList Columns;             // likewise
    std::vector<QVariantList> Rows;  // one value per column

    // The column's position, without regard to case (as Access compares names); -1 when absent.
    int ColumnIndex(const QString &name) const;
};

// What one request may cost the reader. The defaults are far above what a real mapping database
// needs (the Terhorst database of 417 polygons: 5 MB resident and 0.05 s a request, and it reads
// within 16 MB of address space) and keep a runaway libmdb short: one that allocates without end
// (one changed byte in a property block of Terhorst does it, at about 45 MB/s) is stopped within
// a quarter of a minute, one that loops after a minute of processor time.
struct TAccessReaderLimits
{
    int MemoryMb = 512;        // address space of the reader
    int CpuSeconds = 60;       // processor time of the reader
    int WallSeconds = 120;     // then it is stopped, whatever it is doing
    int AnswerMb = 256;        // the answer of one request
};

// How far one request is, for a watcher.
struct TAccessReadProgress
{
    QString Subject;      // what is read: "'kaart.mdb'" (its tables) or "de tabel 'Element' van 'kaart.mdb'"
    int Request = 0;      // this database's requests so far, this one included (1: the list of tables)
    qint64 ElapsedMs = 0; // since the reader started
    int LimitSeconds = 0; // when it will be stopped, whatever it is doing
};

// Someone waiting for the reader: a window that shows the reading and offers to stop it.
class IAccessReadWatcher
{
public:
    virtual ~IAccessReadWatcher() = default;
    // As the reader starts and then about every 50 ms until it ends; between calls the thread's
    // event loop runs.
    virtual void Reading(const TAccessReadProgress &progress) = 0;
    // Asked after every call of Reading: true ends the reader, and the request throws
    // EAccessReadStopped.
    virtual bool StopRequested() = 0;
};

// The reading was stopped at the watcher's request; the reader has been ended.
class EAccessReadStopped : public EKorvalenError
{
public:
    EAccessReadStopped() : EKorvalenError(QStringLiteral("Het lezen van de Accessdatabase is gestopt.")) {}
};

class TAccessDatabase
{
public:
    // Throws EKorvalenError "De Accessdatabase kan niet worden geopend!", with the reason where
    // one is known, when the file is missing, is no Access database that libmdb can read, or the
    // reader is missing, cannot be run or fails on it. The watcher (not owned) sees every request
    // of this object, this one and those of ReadTable.
    explicit TAccessDatabase(const QString &path, IAccessReadWatcher *watcher = nullptr);
    ~TAccessDatabase();
    TAccessDatabase(const TAccessDatabase &) = delete;
    TAccessDatabase &operator=(const TAccessDatabase &) = delete;

    // The user tables (system tables left out), in catalogue order.
    QStringList TableNames() const;
    // The name as the database spells it when it has that table (any case); empty otherwise.
    QString FindTable(const QString &name) const;
    // Throws EKorvalenError when the database has no such table, the table cannot be read or
    // comes out with another number of rows than it states ("De tabel '%s' van de
    // Accessdatabase '%s' kan niet worden gelezen." and why), or the reader fails on it ("De
    // Accessdatabase kan niet worden geopend!" and why).
    TAccessTable ReadTable(const QString &name) const;

    // The reader program: by default korvalen_access_reader in the program's folder. Tests,
    // whose programs live elsewhere, name it (empty: back to the default).
    static QString ReaderProgram();
    static void SetReaderProgram(const QString &path);
    static TAccessReaderLimits &ReaderLimits();

private:
    // The next request of this object, about subject.
    TAccessReadProgress Request(const QString &subject) const;

    QString FPath;
    QStringList FTables;
    IAccessReadWatcher *FWatcher = nullptr;
    mutable int FRequests = 0;
};
