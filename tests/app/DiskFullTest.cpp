// A full disk never costs the user a file: every way the program saves keeps the file it was
// about to replace, leaves nothing half-written behind and says which file failed and why. Once
// with a disk that takes only so many more bytes (injected), once on a real small tmpfs where
// the test may mount one.

#include "BatchFixture.h"
#include "GeneralFunctions.h"
#include "HttpResponseModule.h"
#include "KorvalenBatchRun.h"
#include "KorvalenError.h"
#include "LimitedDisk.h"
#include "KorvalenProjectFile.h"
#include "LoopbackHttpServer.h"
#include "RecordingInteraction.h"
#include "SafeSave.h"
#include "WorkbookFile.h"
#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace BatchFixture;

namespace {

// Same contents: the cells of every sheet for workbooks (their saving time differs), the bytes
// for everything else.
bool SameContents(const QString &a, const QString &b)
{
    // Anything other than .xlsx is compared byte for byte.
    if (!a.endsWith(QLatin1String(".xlsx")))
        return ReadBytes(a) == ReadBytes(b);
    // Workbooks are compared by sheet count, then each sheet's size and cell text. Sheets, rows
    // and columns are counted from 1.
    const TWorkbook x = LoadWorkbook(a);
    const TWorkbook y = LoadWorkbook(b);
    if (x.SheetCount() != y.SheetCount())
        return false;
    for (int s = 1; s <= x.SheetCount(); ++s) {
        const TSheet &p = x.Sheet(s);
        const TSheet &q = y.Sheet(s);
        if (p.RowCount() != q.RowCount() || p.ColCount() != q.ColCount())
            return false;
        for (int r = 1; r <= p.RowCount(); ++r)
            for (int c = 1; c <= p.ColCount(); ++c)
                if (p.CellText(r, c) != q.CellText(r, c))
                    return false;
    }
    return true;
}

QStringList AllEntries(const QString &folder)
{
    // Hidden and system files are listed too, so a leftover temporary file starting with a dot
    // still shows up. The list is sorted by name.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TWorkbook SampleWorkbook(int version)
{
    // Every number depends on the version, as version*1000 + r*c; for example version 2, row 3,
    // column 4 holds 2012. So versions 1 and 2 differ in every number cell, and the 119 by 12
    // block gives the file some size.
    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet(QStringLiteral("Tabel"));
    sheet.SetText(1, 1, QStringLiteral("_KORVALEN2_"));
    for (int r = 2; r <= 120; ++r)
        for (int c = 1; c <= 12; ++c)
            sheet.SetNumber(r, c, version * 1000 + r * c);
    workbook.AddSheet(QStringLiteral("Elementen")).SetNumber(1, 1, version);
    return workbook;
}

// One way of saving: writes version 1 or 2 of its file; false when it reports the failure by
// its result instead of an error.
struct TSaver
{
    // Name labels failures, and File is the file name, which also picks the format.
    const char *Name;
    const char *File;
    std::function<bool(const QString &path, int version)> Save;
};

// Six ways of saving. Both tekst and werkmap go through SaveWorkbook, with the .csv or .xlsx name
// choosing the output.
std::vector<TSaver> Savers()
{
    return {
        {"werkmap", "w.xlsx", [](const QString &p, int v) { SaveWorkbook(SampleWorkbook(v), p); return true; }},
        {"projectwerkmap", "p.xlsx",
         [](const QString &p, int v) { SaveWorkbook(SampleWorkbook(v), p, QStringLiteral("135791")); return true; }},
        {"tekst", "t.csv", [](const QString &p, int v) { SaveWorkbook(SampleWorkbook(v), p); return true; }},
        {"projectbestand", "p.korvalen",
         [](const QString &p, int v) {
             TKorvalenProjectFile file;
             file.Projectnaam = QStringLiteral("Project %1").arg(v);
             file.Vegetatietabel = QStringLiteral("/data/tabel-versie-%1.csv").arg(v);
             file.Project = TKorvalenProjectFile::VegetatietabelZonderKaart;
             file.Write(p);
             return true;
         }},
        {"zip-archief", "a.zip",
         [](const QString &p, int v) {
             // Two parts of 400 numbers each; v*7919 + k*k makes the parts, and therefore the
             // archive, differ between versions.
             QTemporaryDir parts;
             QStringList files;
             for (const char *name : {"kaart.shp", "kaart.dbf"}) {
                 files << parts.filePath(QString::fromLatin1(name));
                 QFile part(files.last());
                 part.open(QIODevice::WriteOnly);
                 for (int k = 0; k < 400; ++k)
                     part.write(QByteArray::number(v * 7919 + k * k));
             }
             WriteZipArchive(p, files);
             return true;
         }},
        {"utf8-tekst", "u.txt",
         [](const QString &p, int v) { return SaveTextFileUtf8(p, QString(3000, QChar(u'é')) + QString::number(v)); }},
    };
}

TEST(DiskFull, EveryWayOfSavingKeepsTheOldFile)
{
    // For each saver: version 1 is saved, then version 2 is tried with too little room. The old
    // bytes must survive, with no other file in the folder, and the message must start with the
    // native path.
    for (const TSaver &saver : Savers()) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(saver.File));
        ASSERT_TRUE(saver.Save(path, 1)) << saver.Name;
        const QByteArray old = ReadBytes(path);

        // The sizes that matter: nothing fits, a few bytes fit, all but the end fits.
        QTemporaryDir scratch;
        // Version 2 is saved in a separate folder only to learn its full size.
        ASSERT_TRUE(saver.Save(scratch.filePath(QString::fromLatin1(saver.File)), 2));
        const qint64 full = ReadBytes(scratch.filePath(QString::fromLatin1(saver.File))).size();
        // A workbook holds its saving time, and its deflated size may differ by a byte or two
        // from one second to the next: it loses a few bytes of its end rather than exactly one.
        const qint64 end = QString::fromLatin1(saver.File).endsWith(QLatin1String(".xlsx")) ? 32 : 1;
        // For example, a full size of 10000 gives room 0, 7, 5000 and 9999, or 9968 for a
        // workbook.
        for (const qint64 room : {qint64(0), qint64(7), full / 2, full - end}) {
            QString message;
            bool saved = false;
            {
                // The limited disk exists only for this save; the block closes before the checks
                // read the folder.
                TLimitedDisk disk(room);
                try {
                    saved = saver.Save(path, 2);
                } catch (const EKorvalenError &e) {
                    message = e.Message();
                }
            }
            // A saver may fail either by returning false or by throwing EKorvalenError; saved
            // stays false in both cases.
            EXPECT_FALSE(saved) << saver.Name << " with room " << room;
            if (!message.isEmpty()) {
                EXPECT_TRUE(message.startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: ")
                                                   .arg(QDir::toNativeSeparators(path))))
                    << saver.Name << ": " << message.toStdString();
            }
            EXPECT_EQ(ReadBytes(path), old) << saver.Name << " with room " << room;
            // The folder must hold exactly the one file, so no partly written or temporary file
            // remains.
            EXPECT_EQ(AllEntries(dir.path()).join(' '), QString::fromLatin1(saver.File))
                << saver.Name << " with room " << room;
        }
        // Once the limit is gone, the same save succeeds and changes the file, so the earlier
        // failures came from the lack of room.
        ASSERT_TRUE(saver.Save(path, 2)) << saver.Name;
        EXPECT_NE(ReadBytes(path), old) << saver.Name;
    }
}

TEST(DiskFull, ADownloadThatDoesNotFitKeepsTheFileItWouldReplace)
{
    TLoopbackHttpServer server;
    // The download is 20000 bytes, while the disk takes 1000 more, so it cannot fit.
    server.Ok(QStringLiteral("sjabloon.zip"), QByteArray(20000, 'z'));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sjabloon.zip"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("het vorige sjabloon");
    old.close();

    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    TModHttpResponse http;
    {
        TLimitedDisk disk(1000);
        EXPECT_FALSE(http.DownloadFile(server.Url(QStringLiteral("sjabloon.zip")), path));
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("het vorige sjabloon"));
    // The reported text includes the system's no-space message in parentheses after the Dutch
    // reason.
    EXPECT_TRUE(ui.Has(QStringLiteral("error"),
                       QStringLiteral("Bestand '%1' kan niet worden opgeslagen: de schijf is vol (No space left on device)")
                           .arg(path)));
    EXPECT_EQ(AllEntries(dir.path()), QStringList{QStringLiteral("sjabloon.zip")});
}

class DiskFullBatch : public ::testing::Test
{
protected:
    // The app folder holds the reference database and data holds the table; RunCommandLine gets
    // the table path, landscape 2 and the app folder.
    void SetUp() override
    {
        QDir(FDir.path()).mkpath(QStringLiteral("app"));
        QDir(FDir.path()).mkpath(QStringLiteral("data"));
        App = FDir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        Data = FDir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        MakeReferenceDatabase(App);
    }

    int Run()
    {
        // Recorded calls are cleared so each run's errors are checked alone.
        FUI.Calls.clear();
        return RunCommandLine({Data + QStringLiteral("tabel.csv"), QStringLiteral("2")}, App);
    }

    // Every file in Data except the input table, with its bytes.
    std::map<QString, QByteArray> Outputs() const
    {
        std::map<QString, QByteArray> files;
        for (const QString &name : AllEntries(Data))
            if (name != QLatin1String("tabel.csv"))
                files[name] = ReadBytes(Data + name);
        return files;
    }

    QTemporaryDir FDir;
    QString App, Data;
    TRecordingInteraction FUI;
    TScopedInteraction FScope{FUI};
};

TEST_F(DiskFullBatch, EveryOutputIsTheEarlierOneOrTheNewOneAndTheFailureNamesItsFile)
{
    WriteBatchTable(Data + QStringLiteral("tabel.csv"));
    ASSERT_EQ(Run(), BatchExitOk);
    const auto earlier = Outputs();
    // The first run, with enough room, writes five outputs next to the table.
    ASSERT_EQ(earlier.size(), 5u);

    // Molinia in plot 1 as well: every output of the next run differs from the earlier one. What
    // it should write is known from a run with room.
    auto covers = Covers();
    covers[2][0] = 9;
    WriteBatchTable(Data + QStringLiteral("tabel.csv"), {"11", "12", "13", "14", "15", "16"}, covers);
    QTemporaryDir elsewhere;
    // The same changed table is run in another folder with room, which gives the new outputs to
    // compare against.
    QFile::copy(Data + QStringLiteral("tabel.csv"), elsewhere.filePath(QStringLiteral("tabel.csv")));
    ASSERT_EQ(RunCommandLine({elsewhere.filePath(QStringLiteral("tabel.csv")), QStringLiteral("2")}, App), BatchExitOk);
    for (const auto &output : earlier)
        ASSERT_FALSE(SameContents(Data + output.first, elsewhere.filePath(output.first))) << output.first.toStdString();

    // For each amount of room the earlier outputs are put back first, so every run starts from the
    // same files.
    for (const qint64 room : {qint64(0), qint64(100), qint64(1000), qint64(5000), qint64(12000)}) {
        // Start again from the earlier outputs.
        for (const auto &output : earlier) {
            // The file is removed before being rewritten, so a read-only or leftover file cannot
            // get in the way.
            QFile::remove(Data + output.first);
            QFile file(Data + output.first);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(output.second);
        }
        int code = 0;
        {
            TLimitedDisk disk(room);
            code = Run();
        }
        EXPECT_EQ(code, BatchExitFailed) << room;
        // Only the five outputs and tabel.csv may remain; one more file would be a leftover.
        EXPECT_EQ(AllEntries(Data).size(), earlier.size() + 1) << "nothing left behind, room " << room;
        for (const auto &output : earlier) {
            const bool old = ReadBytes(Data + output.first) == output.second;
            // Each output is either still the earlier one or wholly the new one; nothing in
            // between is allowed.
            EXPECT_TRUE(old || SameContents(Data + output.first, elsewhere.filePath(output.first)))
                << output.first.toStdString() << " damaged with room " << room;
        }
        bool named = false;
        // At least one error message must name one of the output files.
        for (const auto &call : FUI.Calls)
            for (const auto &output : earlier)
                named = named || (call.Kind == QLatin1String("error")
                                  && call.Text.startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: ")
                                                              .arg(Data + output.first)));
        EXPECT_TRUE(named) << "room " << room;
    }
}

// A real small disk: the libraries' own temporary files and their silent failures included.
class DiskFullTmpfs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Mount = FDir.filePath(QStringLiteral("klein"));
        QDir().mkpath(Mount);
        // A 256 KiB tmpfs is mounted on a subfolder; if mounting fails the test is skipped rather
        // than failed.
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                        QStringLiteral("size=256k"), QStringLiteral("tmpfs"), Mount})
            != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
        Mounted = true;
    }
    void TearDown() override
    {
        // Unmounting is tried only after a successful mount.
        if (Mounted)
            QProcess::execute(QStringLiteral("umount"), {Mount});
    }

    // Fills the disk up to `free` bytes of room.
    void Fill(qint64 free)
    {
        // The previous filler is removed first so its space counts as free again.
        QFile::remove(Mount + QStringLiteral("/vulsel"));
        QFile filler(Mount + QStringLiteral("/vulsel"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'v');
        // Blocks of 4096 bytes are written until a write comes up short or a flush fails, which is
        // when the disk is full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Give back what is wanted (a whole number of pages).
        const qint64 size = QFileInfo(filler).size();
        // Shrinking the filler gives back free bytes; std::max keeps the new size from going below
        // zero.
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, size - free)));
    }

    QTemporaryDir FDir;
    QString Mount;
    bool Mounted = false;
};

TEST_F(DiskFullTmpfs, SavingOverAFileOnANearlyFullDiskEndsWithTheNewFileOrTheOldOne)
{
    // Each saver starts on an emptied mount. Free space then runs from 0 to 96 KiB in steps of 8
    // KiB, 13 steps, each starting from a fresh version 1 saved on a disk with room.
    for (const TSaver &saver : Savers()) {
        const QString path = Mount + QLatin1Char('/') + QString::fromLatin1(saver.File);
        for (const QString &name : AllEntries(Mount))
            QFile::remove(Mount + QLatin1Char('/') + name);
        for (qint64 free = 0; free <= 96 * 1024; free += 8 * 1024) {
            QFile::remove(path);
            QFile::remove(Mount + QStringLiteral("/vulsel"));
            ASSERT_TRUE(saver.Save(path, 1)) << saver.Name;
            const QByteArray old = ReadBytes(path);
            Fill(free);
            bool saved = false;
            try {
                saved = saver.Save(path, 2);
            } catch (const EKorvalenError &e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: ").arg(path)))
                    << e.Message().toStdString();
            }
            // AllEntries sorts by name, so the expected list is sorted as well before comparing.
            QStringList expected = {QString::fromLatin1(saver.File), QStringLiteral("vulsel")};
            expected.sort();
            EXPECT_EQ(AllEntries(Mount).join(' '), expected.join(' ')) << saver.Name << " with " << free << " bytes free";
            if (!saved) {
                // A failed save must leave the version 1 bytes in place.
                EXPECT_EQ(ReadBytes(path), old) << saver.Name << " with " << free << " bytes free";
                continue;
            }
            // What was saved is whole: it reads back as what was meant.
            QFile::remove(Mount + QStringLiteral("/vulsel"));
            QTemporaryDir reference;
            const QString referencePath = reference.filePath(QString::fromLatin1(saver.File));
            ASSERT_TRUE(saver.Save(referencePath, 2));
            // Workbooks hold their saving time, so they are compared by sheet count and the last
            // cell, (120,12), instead of by bytes. The project workbook needs its password to
            // load.
            if (path.endsWith(QLatin1String(".xlsx"))) {
                const QString password = QString::fromLatin1(saver.Name) == QLatin1String("projectwerkmap")
                                             ? QStringLiteral("135791")
                                             : QString();
                const TWorkbook a = LoadWorkbook(path, password);
                const TWorkbook b = LoadWorkbook(referencePath, password);
                ASSERT_EQ(a.SheetCount(), b.SheetCount());
                EXPECT_EQ(a.Sheet(1).CellText(120, 12), b.Sheet(1).CellText(120, 12)) << saver.Name;
            } else {
                EXPECT_EQ(ReadBytes(path), ReadBytes(referencePath)) << saver.Name << " with " << free;
            }
        }
    }
}

} // namespace
