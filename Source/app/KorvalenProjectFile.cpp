#include "KorvalenProjectFile.h"

#include "DelimitedText.h"
#include "KorvalenError.h"
#include "NumberFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTextCodec>

namespace {

// Written as column 1, but Read never checks them; only the line order matters.
const QString KeyProjectnaam = QStringLiteral("Projectnaam");
const QString KeyVegetatietabel = QStringLiteral("Vegetatietabel");
const QString KeyAdditioneel = QStringLiteral("Additionele vegetatietabellen");
const QString KeyPH = QStringLiteral("pH");
const QString KeyProject = QStringLiteral("Project");
const QString KeyShapefile = QStringLiteral("Shapefile");
const QString KeyAccessdatabase = QStringLiteral("Accessdatabase");
const QString KeyEcosysteem = QStringLiteral("Ecosysteem");

QString NativePath(const QString &path) { return QDir::toNativeSeparators(path); }

// A byte-order mark decides; without one the text is UTF-8 when it decodes as such, and otherwise
// it is in the system code page (the merge writes its project files that way).
QString DecodeText(const QByteArray &bytes)
{
    // With a null default codec this returns a codec only when the bytes start with a byte-order
    // mark.
    if (QTextCodec *unicode = QTextCodec::codecForUtfText(bytes, nullptr)) {
        QString text = unicode->toUnicode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // Both counters at zero mean every byte decoded as UTF-8 and no sequence was cut off at the
    // end.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    return QTextCodec::codecForName(TDelimitedText::SystemCodePage())->toUnicode(bytes);
}

QStringList SplitLines(QString text)
{
    // CRLF is replaced first; otherwise each CRLF would become two line ends and an empty line
    // between.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The line end after the last line starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Column 2 of a line: the text between the first and the second TAB.
QString Value(const QStringList &lines, int line1)
{
    // Lines count from 1. A missing line or a line without a TAB yields an empty string, so a
    // short file reads as empty values rather than failing.
    return lines.value(line1 - 1).split(QLatin1Char('\t')).value(1);
}

QString Field(const QString &key, const QString &value)
{
    // A TAB or line end in a value would shift the columns or lines that Read counts by position.
    if (value.contains(QLatin1Char('\t')) || value.contains(QLatin1Char('\n'))
        || value.contains(QLatin1Char('\r')))
        throw EKorvalenError(
            QStringLiteral("De waarde van '%1' bevat een tab of een regeleinde: '%2'").arg(key, value));
    return key + QLatin1Char('\t') + value;
}

// A path written relative to the project file's folder (a project handed on as a whole folder,
// the demo project) names the file there when it exists; anything else stays as it is written.
QString BesideProject(const QString &path, const QDir &folder)
{
    // Absolute paths, paths with a drive colon and paths starting with a backslash are kept
    // exactly as written.
    if (path.isEmpty() || !QDir::isRelativePath(path) || path.contains(QLatin1Char(':'))
        || path.startsWith(QLatin1Char('\\')))
        return path;
    const QString beside = folder.filePath(path);
    return QFileInfo::exists(beside) ? NativePath(QDir::cleanPath(beside)) : path;
}

} // namespace

void TKorvalenProjectFile::Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKorvalenError(QStringLiteral("Bestand '%1' kan niet worden gelezen: %2")
                                 .arg(NativePath(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKorvalenError(QStringLiteral("Bestand '%1' kan niet worden gelezen: %2")
                                 .arg(NativePath(path), file.errorString()));
    const QStringList lines = SplitLines(DecodeText(bytes));

    Projectnaam = Value(lines, 1).trimmed();
    Vegetatietabel = Value(lines, 2).trimmed();
    AdditioneleVegetatietabellen = Value(lines, 3).trimmed();

    int number = 0;
    // pH must be 0 to 6, or it becomes −1. Project must lie between DigitaleStandaard and
    // VrijFormaat, or it falls back to DigitaleStandaard.
    pH = NumberFormat::ParseInt(Value(lines, 4), number) && number >= 0 && number <= 6 ? number : -1;
    Project = NumberFormat::ParseInt(Value(lines, 5), number) && number >= DigitaleStandaard
                      && number <= VrijFormaat
                  ? number
                  : DigitaleStandaard;

    Shapefile = Value(lines, 6).trimmed();
    Accessdatabase = Value(lines, 7).trimmed();

    // Only the value 1 means aquatic; anything else, including an empty line, is terrestrial.
    Ecosysteem = NumberFormat::ParseInt(Value(lines, 8), number) && number == 1
                     ? TEcoSystem::esAquatisch
                     : TEcoSystem::esTerrestrisch;

    const QDir folder = QFileInfo(path).absoluteDir();
    Vegetatietabel = BesideProject(Vegetatietabel, folder);
    QStringList additional = AdditioneleVegetatietabellen.split(QLatin1Char(';'));
    for (QString &part : additional) {
        const QString found = BesideProject(part.trimmed(), folder);
        // A part that does not resolve keeps its original spacing.
        if (found != part.trimmed())
            part = found;
    }
    AdditioneleVegetatietabellen = additional.join(QLatin1Char(';'));
    Shapefile = BesideProject(Shapefile, folder);
    Accessdatabase = BesideProject(Accessdatabase, folder);
}

void TKorvalenProjectFile::Write(const QString &path) const
{
    const bool withShapefile = Project == DigitaleStandaard || Project == VrijFormaat;
    const bool withAccess = Project == DigitaleStandaard;
    const QStringList lines = {
        Field(KeyProjectnaam, Projectnaam.trimmed()),
        Field(KeyVegetatietabel, Vegetatietabel),
        Field(KeyAdditioneel, AdditioneleVegetatietabellen),
        Field(KeyPH, QString::number(pH)),
        Field(KeyProject, QString::number(Project)),
        withShapefile ? Field(KeyShapefile, Shapefile) : QString(),
        withAccess ? Field(KeyAccessdatabase, Accessdatabase) : QString(),
        Field(KeyEcosysteem, Ecosysteem == TEcoSystem::esAquatisch ? QStringLiteral("1")
                                                                 : QStringLiteral("0")),
    };
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // Written without a byte-order mark; DecodeText recognizes it because it decodes cleanly as
    // UTF-8.
    const QByteArray bytes = text.toUtf8();

    QSaveFile file(path);
    // The reason is read before cancelWriting, which discards the temporary file and leaves any
    // existing project file untouched.
    auto fail = [&file, &path] {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EKorvalenError(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: %2")
                                 .arg(NativePath(path), reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(bytes) != bytes.size())
        fail();
    if (!file.commit())
        throw EKorvalenError(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: %2")
                                 .arg(NativePath(path), file.errorString()));
}

QString TKorvalenProjectFile::WorkbookPath(const QString &projectFile)
{
    const QFileInfo info(projectFile);
    // "a.b.korvalen" gives "a.b.xlsx" in the same folder.
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".xlsx"));
}

QString TKorvalenProjectFile::PolygonShapefile(const QString &projectFile) const
{
    switch (Project) {
    case DigitaleStandaard:
    case VrijFormaat:
        return Shapefile;
    case ZorvGeoPackage: {
        // For a ZORV-GeoPackage project the shapefile sits beside the workbook with the same base
        // name, so "P.korvalen" gives "P.shp"; an unknown format gives an empty string.
        const QFileInfo workbook(WorkbookPath(projectFile));
        return QDir(workbook.path()).filePath(workbook.completeBaseName() + QStringLiteral(".shp"));
    }
    default:
        return QString();
    }
}
