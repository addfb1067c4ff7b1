#include "XlsReader.h"

#include "BiffLook.h"
#include "CompoundFile.h"
#include "KorvalenError.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString ConverterName = QStringLiteral("ssconvert");
const QLatin1String Input("werkmap.xls");
const QLatin1String Output("werkmap.xlsx");

QString &ConverterOverride()
{
    static QString path;
    return path;
}

[[noreturn]] void CannotRead(const QString &path, const QString &reason)
{
    throw EKorvalenError(
        QStringLiteral("Bestand '%1' kan niet worden gelezen: %2").arg(QDir::toNativeSeparators(path), reason));
}

// The converter's surroundings: everything it would keep (settings, caches, fonts' caches) lands
// in the temporary folder, settings stay in memory, and there is no display or session bus to
// reach. Numbers and texts in the xlsx it writes do not depend on the locale.
QProcessEnvironment ConverterEnvironment(const QString &folder)
{
    QProcessEnvironment env;
    const QString home = folder + QStringLiteral("/home");
    env.insert(QStringLiteral("PATH"), QProcessEnvironment::systemEnvironment().value(
                                           QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("TMPDIR"), folder);
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

THelperLimits LimitsFor(qint64 fileBytes)
{
    const TXlsConverterLimits &limits = TXlsReader::ConverterLimits();
    const int megabytes = int(std::min<qint64>(fileBytes >> 20, 4096)) + 1;
    THelperLimits result;
    result.MemoryMb = limits.MemoryMb;
    result.CpuSeconds = limits.CpuSeconds + limits.CpuSecondsPerMb * megabytes;
    result.WallSeconds = limits.WallSeconds + limits.WallSecondsPerMb * megabytes;
    result.AnswerMb = 1; // it answers with a file; on its standard output it has nothing to say
    result.FileMb = limits.FileMb;
    return result;
}

} // namespace

QString TXlsReader::ConverterProgram()
{
    if (!ConverterOverride().isEmpty())
        return ConverterOverride();
    const QString onPath = QStandardPaths::findExecutable(ConverterName);
    if (!onPath.isEmpty())
        return onPath;
    // A program started from a desktop may have a short search path.
    return QStandardPaths::findExecutable(ConverterName, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});
}

void TXlsReader::SetConverterProgram(const QString &path) { ConverterOverride() = path; }

TXlsConverterLimits &TXlsReader::ConverterLimits()
{
    static TXlsConverterLimits limits;
    return limits;
}

TWorkbook TXlsReader::ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        CannotRead(path, QStringLiteral("het bestand bestaat niet"));
    if (!file.open(QIODevice::ReadOnly))
        CannotRead(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        CannotRead(path, file.errorString());
    return ReadBytes(bytes, path);
}

TBiffLook TXlsReader::FirstLook(const QByteArray &file, const QString &path)
{
    if (!IsBareBiff(file)) {
        // libgsf, which takes the first look, trusts the header of a damaged file further than is
        // safe: such a file never reaches it.
        const QString defect = CompoundFileDefect(file);
        if (!defect.isEmpty())
            CannotRead(path, defect);
    }
    const TBiffLook look = LookAtBiff(file);
    if (!look.Workbook)
        CannotRead(path, QStringLiteral("het bestand bevat geen werkmap"));
    return look;
}

TWorkbook TXlsReader::ReadBytes(const QByteArray &file, const QString &path)
{
    const TBiffLook look = FirstLook(file, path);

    const QString program = ConverterProgram();
    if (program.isEmpty())
        CannotRead(path, QStringLiteral("het programma %1 (uit het pakket gnumeric), dat .xls-werkmappen leest, is "
                                        "niet geïnstalleerd")
                             .arg(ConverterName));

    // The converter works on a copy in a folder of its own that only this user can enter, never
    // beside the user's file; the folder goes with everything in it.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("korvalen-xls-XXXXXX")));
    if (!work.isValid())
        CannotRead(path, QStringLiteral("er kan geen tijdelijke map worden gemaakt (%1)").arg(work.errorString()));
    const QString input = work.filePath(Input);
    {
        QFile copy(input);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(file) != file.size() || !copy.flush())
            CannotRead(path, QStringLiteral("de tijdelijke kopie kan niet worden geschreven (%1)").arg(copy.errorString()));
    }
    for (const char *sub : {"home/.config", "home/.cache", "home/.local/share", "home/.local/state", "home/run"}) {
        if (!QDir(work.path()).mkpath(QString::fromLatin1(sub)))
            CannotRead(path, QStringLiteral("er kan geen tijdelijke map worden gemaakt"));
    }
    QFile::setPermissions(work.filePath(QStringLiteral("home/run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                          | QFileDevice::ExeOwner);

    THelperRequest request;
    request.Program = program;
    // The importer named: without it, a file that is no workbook would be read as text.
    request.Arguments = QStringList{QStringLiteral("--import-type=Gnumeric_Excel:excel"),
                                    QStringLiteral("--export-type=Gnumeric_Excel:xlsx2"), Input, Output};
    request.Subject = QStringLiteral("de werkmap");
    request.Limits = LimitsFor(file.size());
    request.LimitInChild = true;
    request.OwnEnvironment = true;
    request.Environment = ConverterEnvironment(work.path());
    request.WorkingDirectory = work.path();
    const THelperRun run = RunHelper(request);
    if (!run.Failure.isEmpty())
        CannotRead(path, run.Failure);
    const QString output = work.filePath(Output);
    if (run.ExitCode != 0 || !QFileInfo(output).isFile()) {
        // The converter opens what Excel encrypted with its built-in password; any other
        // password it cannot know.
        if (look.Encrypted)
            CannotRead(path, QStringLiteral("de werkmap is met een wachtwoord beveiligd"));
        CannotRead(path, QStringLiteral("de werkmap is beschadigd of heeft een vorm die niet kan worden gelezen"));
    }
    return TXlsxReader::ReadFile(output, path);
}
