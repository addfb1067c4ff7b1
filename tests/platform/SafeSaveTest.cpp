// The one way files are saved: the old file stays whole whatever fails, nothing is left behind,
// and the message names the file and says why in Dutch.
#include "KorvalenError.h"
#include "LimitedDisk.h"
#include "SafeSave.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// An unreadable or missing file reads as an empty array.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives only the permission bits, e.g. 0640 for owner read/write and group read, or 0 when stat
// fails.
mode_t Mode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Hidden and system files are listed too, so a dot-named temporary left beside the target shows
// up; sorting by name makes the list comparable as a whole.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The text of an EKorvalenError the action throws, or an empty string when it returns normally;
// other exceptions pass through.
QString Message(const std::function<void()> &save)
{
    try {
        save();
    } catch (const EKorvalenError &e) {
        return e.Message();
    }
    return QString();
}

TEST(SafeSave, ReplacesTheFileKeepingItsPermissionsAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("uit.csv"));
    WriteBytes(path, "oud\r\n");
    // Owner read/write plus group read is mode 0640, which the replaced file must keep.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    TSafeSave::SaveBytes(path, "nieuw\r\n");
    EXPECT_EQ(ReadBytes(path), QByteArray("nieuw\r\n"));
    EXPECT_EQ(Mode(path), mode_t(0640));
    // Only the target remains: no temporary or backup file beside it.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("uit.csv")});

    // A new file gets the usual permissions, as any file the user makes.
    const QString fresh = dir.filePath(QStringLiteral("nieuw.csv"));
    // umask can only be read by setting it, so 022 is set briefly and the old mask put back at
    // once; with a mask of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    TSafeSave::SaveBytes(fresh, "x");
    EXPECT_EQ(Mode(fresh), mode_t(0666 & ~mask));

    // A link keeps pointing at the file, which gets the new contents.
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    // Saving through the link must leave it a link and give the bytes to the file it points at.
    ASSERT_TRUE(QFile::link(path, link));
    TSafeSave::SaveBytes(link, "via de link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(path), QByteArray("via de link"));
}

TEST(SafeSave, AFullDiskKeepsTheOldFileAndSaysWhichFileAndWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("waarden.csv"));
    const QByteArray old = "de vorige inhoud\r\n";
    const QByteArray wanted(100000, 'x');
    // Nothing fits, a little fits, all but the last byte fits.
    for (const qint64 room : {qint64(0), qint64(10), qint64(wanted.size() - 1)}) {
        WriteBytes(path, old);
        QString message;
        {
            // The limit lives only in this block, so the file is read back and the folder listed
            // with the normal disk again.
            TLimitedDisk disk(room);
            message = Message([&] { TSafeSave::SaveBytes(path, wanted); });
        }
        // The exact same text is expected for each room, even when all but one byte fit; the file
        // is named with native separators and the system's reason follows the Dutch one.
        EXPECT_EQ(message, QStringLiteral("Bestand '%1' kan niet worden opgeslagen: de schijf is vol (No space left on device)")
                               .arg(QDir::toNativeSeparators(path)))
            << room;
        EXPECT_EQ(ReadBytes(path), old) << room;
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("waarden.csv")}) << room;
    }
    // Into a folder without the file: no file at all afterwards.
    const QString fresh = dir.filePath(QStringLiteral("nieuw.csv"));
    {
        // 5 bytes of room for a 100000-byte save into a folder where the file does not exist yet.
        TLimitedDisk disk(5);
        EXPECT_FALSE(Message([&] { TSafeSave::SaveBytes(fresh, wanted); }).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST(SafeSave, AFileALibraryWroteIsCheckedBeforeItReplacesAnything)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("werkmap.xlsx"));
    TWorkbook old;
    old.AddSheet(QStringLiteral("Oud")).SetText(1, 1, QStringLiteral("vorige"));
    // The old workbook is written without a limit and its bytes kept to compare against after each
    // failed save.
    TXlsxWriter::WriteFile(old, path);
    const QByteArray before = ReadBytes(path);

    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet(QStringLiteral("Nieuw"));
    for (int r = 1; r <= 200; ++r)
        for (int c = 1; c <= 20; ++c)
            sheet.SetNumber(r, c, r * 100 + c);
    // The library ignores the failed writes; what reached the disk is cut off somewhere.
    for (const qint64 room : {qint64(0), qint64(300), qint64(4000)}) {
        QString message;
        {
            TLimitedDisk disk(room);
            // The writer saves through the same path, so its failures raise the same kind of
            // message and keep the old file.
            message = Message([&] { TXlsxWriter::WriteFile(workbook, path); });
        }
        // Only the start is fixed: the reason after it depends on where the package was cut, and
        // it ends asking whether the disk is full since the library reports no write error itself.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: ")
                                           .arg(QDir::toNativeSeparators(path))))
            << room << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("(is de schijf vol?)"))) << message.toStdString();
        EXPECT_EQ(ReadBytes(path), before) << room;
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("werkmap.xlsx")}) << room;
    }
    // Without a limit the same workbook replaces the old bytes, so the failures above came from
    // the limit alone.
    TXlsxWriter::WriteFile(workbook, path);
    EXPECT_NE(ReadBytes(path), before);
}

TEST(SafeSave, ACheckThatFailsKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    WriteBytes(path, "oud");
    // The third argument checks what was written; a non-empty answer becomes the reason the save
    // is refused, and the old file stays.
    const QString message = Message([&] {
        TSafeSave::SaveBytes(path, "nieuw", [](const QString &) { return QStringLiteral("klopt niet"); });
    });
    EXPECT_EQ(message, QStringLiteral("Bestand '%1' kan niet worden opgeslagen: klopt niet").arg(path));
    EXPECT_EQ(ReadBytes(path), QByteArray("oud"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.txt")});

    // A save that is abandoned half-way (an error between the writes) leaves nothing either.
    try {
        // Writing through an object instead of SaveBytes: leaving its scope by an exception
        // without finishing must drop what was written.
        TSafeSave file(path);
        file.Write("half");
        throw std::runtime_error("onderbroken");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("oud"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.txt")});
}

TEST(SafeSave, PlacesThatCannotTakeAFileAreNamed)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("map"));
    // Each case pairs a path with the reason expected after the file name; for a missing folder
    // the reason names that folder.
    const struct
    {
        QString Path;
        QString Reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("map")), QStringLiteral("dit is een map (Is a directory)")},
        {dir.filePath(QStringLiteral("geen/a.csv")),
         QStringLiteral("de map '%1' bestaat niet").arg(dir.filePath(QStringLiteral("geen")))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Message([&] { TSafeSave::SaveBytes(c.Path, "x"); }),
                  QStringLiteral("Bestand '%1' kan niet worden opgeslagen: %2").arg(c.Path, c.Reason));
    }
    if (::geteuid() != 0) {
        // Root writes anywhere; everybody else is stopped by a folder without write permission.
        const QString locked = dir.filePath(QStringLiteral("dicht"));
        QDir(dir.path()).mkdir(QStringLiteral("dicht"));
        // Owner read and search only: the folder can be entered but nothing created in it.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_TRUE(Message([&] { TSafeSave::SaveBytes(locked + QStringLiteral("/a.csv"), "x"); })
                        .endsWith(QStringLiteral("geen toegang (Permission denied)")));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(SafeSave, APackageCutShortIsRecognised)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goed.xlsx"));
    TWorkbook workbook;
    workbook.AddSheet(QStringLiteral("Blad")).SetText(1, 1, QStringLiteral("tekst"));
    workbook.AddSheet(QStringLiteral("Tweede")).SetNumber(2, 2, 5);
    // WriteFile returns what it wrote; CheckPackage compares the package on disk with it and
    // answers with an empty string when they match.
    const TXlsxContents written = TXlsxWriter::WriteFile(workbook, path);
    EXPECT_EQ(TXlsxWriter::CheckPackage(path, written), QString());
    // A sheet that is not there.
    EXPECT_TRUE(TXlsxWriter::CheckPackage(path, written + TXlsxContents{{1, 1}})
                    .contains(QStringLiteral("xl/worksheets/sheet3.xml")));

    const QByteArray bytes = ReadBytes(path);
    // Cut to nothing, to 30 bytes, to half and to one byte short; each copy goes to its own file
    // and must be refused.
    for (const int cut : {0, 30, bytes.size() / 2, bytes.size() - 1}) {
        const QString cutPath = dir.filePath(QStringLiteral("kort%1.xlsx").arg(cut));
        WriteBytes(cutPath, bytes.left(cut));
        EXPECT_FALSE(TXlsxWriter::CheckPackage(cutPath, written).isEmpty()) << cut;
    }

    // A whole zip around a sheet whose XML stops early: what libxlsxwriter makes of a temporary
    // file it could not write to the end.
    const QString repacked = dir.filePath(QStringLiteral("afgekapt.xlsx"));
    // python3's zipfile copies every member unchanged except sheet1.xml, of which only the first
    // two thirds of the bytes are kept, so the zip opens but the sheet's XML stops early.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "a = zipfile.ZipFile(sys.argv[1]); b = zipfile.ZipFile(sys.argv[2], 'w')\n"
                                 "for n in a.namelist():\n"
                                 "    d = a.read(n)\n"
                                 "    b.writestr(n, d[:len(d) * 2 // 3] if n == 'xl/worksheets/sheet1.xml' else d)\n"
                                 "b.close()\n"),
                  path, repacked});
    // Without python3 the rest is skipped, not failed; the checks before it have already run.
    if (!python.waitForFinished() || python.exitCode() != 0)
        GTEST_SKIP() << "python3 is needed to repack a zip";
    EXPECT_TRUE(TXlsxWriter::CheckPackage(repacked, written)
                    .startsWith(QStringLiteral("onderdeel 'xl/worksheets/sheet1.xml' van het weggeschreven bestand is "
                                               "onvolledig (")));
}

} // namespace
