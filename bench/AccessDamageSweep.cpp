// Damaged copies of a real Access database through the program's reader, counted: each copy is
// refused (a message), read whole (the list of tables and every user table as in the original:
// the damage lay where no table is read) or taken short without a word (a table that differs and
// no message). Taken short must stay at 0.
//
//   build/bench/access_damage_sweep <database.mdb> [--every N] [--jobs N] [--all-tables] [--reader PATH]
//                                   [--messages]
//
// Each copy is read as the program reads a mapping database (its list of tables, then Element,
// KarteringVegetatietype, VegetatieType and DornType) and Project, whose description is a long
// text; --all-tables reads every user table (some five times as long: each request starts the
// reader anew).
//
// The kinds of damage: at every N-th page (1: every page) the file cut at the page's start and
// half-way into it, the page zeroed, the page overwritten with the next page; every page of long
// values overwritten with the next page and with another page of long values; the first and the
// last data page of each table overwritten with the other, and the column count of its first row
// set to one less, one more and 0x80. --reader runs another reader program (an older
// build, for a before-and-after table). --messages prints one message of each kind and the copies
// taken short.

#include "AccessDatabase.h"
#include "KorvalenError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace {

enum class TOutcome { Refused, Whole, Short };

// What the reader made of a database: its tables, each by a digest of its rows.
struct TRead
{
    QString Error;
    QStringList Tables;
    std::map<QString, QByteArray> Digests;
};

// The tables read of each copy; empty: all.
QStringList &Chosen()
{
    static QStringList tables;
    return tables;
}

TRead ReadAll(const QString &path)
{
    TRead read;
    try {
        const TAccessDatabase database(path);
        read.Tables = database.TableNames();
        for (const QString &name : read.Tables) {
            if (!Chosen().isEmpty() && !Chosen().contains(name, Qt::CaseInsensitive))
                continue;
            const TAccessTable table = database.ReadTable(name);
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << table.Columns;
            for (const QVariantList &row : table.Rows)
                stream << row;
            read.Digests[name] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
        }
    } catch (const EKorvalenError &e) {
        read.Error = e.Message();
    }
    return read;
}

// One damaged copy: its kind, where, and how it is made from the original's bytes.
struct TCopy
{
    int Kind;
    QString Where;
    std::function<void(QByteArray &)> Damage;
};

struct TResult
{
    TOutcome Outcome;
    QString Detail; // the message, or the tables that differ
};

constexpr unsigned char DataPage = 0x01;
const QByteArray LongValueOwner("LVAL");

unsigned U16(const QByteArray &bytes, qint64 at)
{
    return unsigned(uchar(bytes[int(at)])) | unsigned(uchar(bytes[int(at + 1)])) << 8;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString path, reader;
    int every = 8, jobs = 3;
    bool messages = false, allTables = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--every") && i + 1 < args.size())
            every = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--jobs") && i + 1 < args.size())
            jobs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--reader") && i + 1 < args.size())
            reader = args[++i];
        else if (args[i] == QLatin1String("--messages"))
            messages = true;
        else if (args[i] == QLatin1String("--all-tables"))
            allTables = true;
        else
            path = args[i];
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "gebruik: access_damage_sweep <database.mdb> [--every N] [--jobs N] [--reader PAD] [--messages]\n");
        return 2;
    }
    TAccessDatabase::SetReaderProgram(reader.isEmpty() ? QStringLiteral(KORVALEN_ACCESS_READER) : reader);
    // A real read takes a twentieth of a second; a copy that sends libmdb round in circles need
    // not take a minute.
    TAccessDatabase::ReaderLimits().CpuSeconds = 5;
    TAccessDatabase::ReaderLimits().WallSeconds = 10;
    TAccessDatabase::ReaderLimits().MemoryMb = 256;

    if (!allTables)
        Chosen() = QStringList{QStringLiteral("Element"), QStringLiteral("KarteringVegetatietype"),
                               QStringLiteral("VegetatieType"), QStringLiteral("DornType"), QStringLiteral("Project")};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s kan niet worden gelezen\n", qPrintable(path));
        return 2;
    }
    const QByteArray whole = file.readAll();
    const TRead original = ReadAll(path);
    if (!original.Error.isEmpty()) {
        std::fprintf(stderr, "het origineel wordt al geweigerd: %s\n", qPrintable(original.Error));
        return 2;
    }
    // Jet 3 keeps pages of 2048 bytes and a data page's row count at byte 8; later versions 4096
    // and 12.
    const bool jet3 = whole.size() > 0x14 && whole[0x14] == 0;
    const int page = jet3 ? 2048 : 4096;
    const int rowCount = jet3 ? 8 : 12;
    const int pages = int(whole.size() / page);
    auto bytesOf = [&](int p) { return whole.mid(p * page, page); };
    auto isData = [&](int p) { return uchar(whole[p * page]) == DataPage; };
    auto owner = [&](int p) { return whole.mid(p * page + 4, 4); };

    const char *const kinds[] = {
        "cut at a page's start",
        "cut half-way into a page",
        "page zeroed",
        "page overwritten with the next",
        "data page overwritten with another of its table",
        "long-value page overwritten with the next page",
        "long-value page overwritten with another long-value page",
        "column count of a row changed",
    };
    std::vector<TCopy> copies;
    for (int p = 1; p < pages; p += every) {
        const QString at = QStringLiteral("page %1").arg(p);
        copies.push_back({0, at, [=](QByteArray &b) { b.truncate(p * page); }});
        copies.push_back({1, at, [=](QByteArray &b) { b.truncate(p * page + page / 2); }});
        copies.push_back({2, at, [=](QByteArray &b) { b.replace(p * page, page, QByteArray(page, '\0')); }});
        if (p + 1 < pages)
            copies.push_back({3, at, [=](QByteArray &b) { b.replace(p * page, page, bytesOf(p + 1)); }});
    }
    // Data pages by their owner (a table's definition page, or "LVAL"): every page of long values,
    // the first and the last data page of each table.
    std::map<QByteArray, std::vector<int>> byOwner;
    for (int p = 1; p < pages; ++p)
        if (isData(p))
            byOwner[owner(p)].push_back(p);
    for (const auto &owned : byOwner) {
        const std::vector<int> &list = owned.second;
        if (owned.first == LongValueOwner) {
            for (size_t i = 0; i < list.size(); ++i) {
                const int p = list[i];
                const QString at = QStringLiteral("page %1").arg(p);
                if (p + 1 < pages)
                    copies.push_back({5, at, [=](QByteArray &b) { b.replace(p * page, page, bytesOf(p + 1)); }});
                const int other = list[(i + 1) % list.size()];
                if (other != p)
                    copies.push_back({6, at + QStringLiteral(" with %1").arg(other),
                                      [=](QByteArray &b) { b.replace(p * page, page, bytesOf(other)); }});
            }
            continue;
        }
        std::vector<int> ends{list.front()};
        if (list.back() != list.front())
            ends.push_back(list.back());
        for (const int p : ends) {
            const QString at = QStringLiteral("page %1").arg(p);
            const int other = p == list.front() ? list.back() : list.front();
            if (other != p)
                copies.push_back({4, at + QStringLiteral(" with %1").arg(other),
                                  [=](QByteArray &b) { b.replace(p * page, page, bytesOf(other)); }});
            // The first row (at the end of the page) starts with its column count.
            if (U16(whole, qint64(p) * page + rowCount) == 0)
                continue;
            const int first = int(U16(whole, qint64(p) * page + rowCount + 2) & 0x1fff);
            if (first <= 0 || first >= page)
                continue;
            const int offset = p * page + first;
            const uchar count = uchar(whole[offset]);
            for (const uchar value : {uchar(count - 1), uchar(count + 1), uchar(0x80)})
                copies.push_back({7, at + QStringLiteral(" count %1").arg(value),
                                  [=](QByteArray &b) { b[offset] = char(value); }});
        }
    }

    QTemporaryDir dir;
    std::vector<TResult> results(copies.size());
    std::atomic<size_t> next{0};
    auto work = [&](int worker) {
        const QString copyPath = dir.filePath(QStringLiteral("kopie%1.mdb").arg(worker));
        for (size_t i = next++; i < copies.size(); i = next++) {
            QByteArray bytes = whole;
            copies[i].Damage(bytes);
            {
                QFile out(copyPath);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
                    results[i] = {TOutcome::Refused, QStringLiteral("<kopie niet geschreven>")};
                    continue;
                }
            }
            const TRead read = ReadAll(copyPath);
            if (!read.Error.isEmpty()) {
                results[i] = {TOutcome::Refused, read.Error};
                continue;
            }
            QStringList differ;
            if (read.Tables != original.Tables)
                differ << QStringLiteral("<de lijst van de tabellen>");
            for (const auto &table : read.Digests) {
                const auto was = original.Digests.find(table.first);
                if (was == original.Digests.end() || was->second != table.second)
                    differ << table.first;
            }
            results[i] = differ.isEmpty() ? TResult{TOutcome::Whole, QString()}
                                          : TResult{TOutcome::Short, differ.join(QStringLiteral(", "))};
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back(work, j);
    for (std::thread &t : threads)
        t.join();

    const int kindCount = int(std::size(kinds));
    std::vector<std::array<int, 3>> counts(kindCount, {0, 0, 0});
    for (size_t i = 0; i < copies.size(); ++i)
        ++counts[copies[i].Kind][int(results[i].Outcome)];
    std::printf("%s: %d pages of %d bytes, %d of %d user tables read, every %d-th page, %zu copies\n\n",
                qPrintable(QFileInfo(path).fileName()), pages, page, int(original.Digests.size()),
                int(original.Tables.size()), every, copies.size());
    std::printf("| %-58s | %7s | %10s | %11s |\n", "damage", "refused", "read whole", "taken short");
    std::printf("|%s|%s|%s|%s|\n", QByteArray(60, '-').constData(), QByteArray(9, '-').constData(),
                QByteArray(12, '-').constData(), QByteArray(13, '-').constData());
    std::array<int, 3> total{0, 0, 0};
    for (int k = 0; k < kindCount; ++k) {
        std::printf("| %-58s | %7d | %10d | %11d |\n", kinds[k], counts[k][0], counts[k][1], counts[k][2]);
        for (int o = 0; o < 3; ++o)
            total[o] += counts[k][o];
    }
    std::printf("| %-58s | %7d | %10d | %11d |\n", "all", total[0], total[1], total[2]);

    if (messages) {
        std::printf("\nOne message of each kind:\n");
        for (int k = 0; k < kindCount; ++k)
            for (size_t i = 0; i < copies.size(); ++i)
                if (copies[i].Kind == k && results[i].Outcome == TOutcome::Refused) {
                    std::printf("- %s, %s: %s\n", kinds[k], qPrintable(copies[i].Where), qPrintable(results[i].Detail));
                    break;
                }
        std::printf("\nTaken short:\n");
        for (size_t i = 0; i < copies.size(); ++i)
            if (results[i].Outcome == TOutcome::Short)
                std::printf("- %s, %s: %s\n", kinds[copies[i].Kind], qPrintable(copies[i].Where), qPrintable(results[i].Detail));
    }
    return 0;
}
