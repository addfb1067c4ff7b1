#include "GeneralFunctions.h"

#include "NumberFormat.h"
#include "SafeSave.h"
#include "SettingsStore.h"
#include "SystemErrorText.h"
#include "UserInteraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStorageInfo>
#include <QTextCodec>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <pwd.h>
#include <unistd.h>

// --- Message boxes ---

// The system's English error texts inside a message get their Dutch meaning.
void ShowInfo(const QString &text) { UI().showInfo(WithDutchSystemErrors(text)); }
void ShowWarning(const QString &text) { UI().showWarning(WithDutchSystemErrors(text)); }
void ShowError(const QString &text) { UI().showError(WithDutchSystemErrors(text)); }
bool AskYesNo(const QString &question) { return UI().askYesNo(question); }

QString InputComboQuery(const QString &caption, const QString &prompt, const QStringList &choices,
                        const QString &defaultText)
{
    return UI().inputComboQuery(caption, prompt, choices, defaultText);
}

QString ListedFirstTen(const QStringList &items, const QString &separator)
{
    const int shown = 10;
    QString list = QStringList(items.mid(0, shown)).join(separator);
    if (items.size() > shown)
        list += QStringLiteral(" en nog %1").arg(items.size() - shown);
    return list;
}

// --- Text tables ---

QChar DetectFileDelimiter(const QString &fileName, QString &errorText)
{
    // The file is scanned as it streams by, never held line by line: a line of gigabytes costs
    // no memory, and nothing here can throw.
    QChar result = QLatin1Char(' ');
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            errorText = QStringLiteral("%1: %2").arg(fileName, file.errorString());
            return result;
        }
        // The tables are Windows-1252 unless a byte-order mark says otherwise; the delimiters are
        // ASCII either way, so the codec only matters for UTF-16 and UTF-32 files.
        QByteArray bytes = file.read(1 << 16);
        QTextCodec *codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("Windows-1252"));
        std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
        bool tab = false, semicolon = false, comma = false, content = false, carriageReturn = false;
        // At the end of a line: the delimiter it names, TAB before ';' before ','. A line with
        // content but none of them leaves "-"; an empty line changes nothing.
        auto endOfLine = [&]() -> bool {
            const bool found = tab || semicolon || comma;
            if (found)
                result = tab ? QLatin1Char('\t') : semicolon ? QLatin1Char(';') : QLatin1Char(',');
            else if (content)
                result = QLatin1Char('-');
            tab = semicolon = comma = content = carriageReturn = false;
            return found;
        };
        while (!bytes.isEmpty()) {
            const QString text = decoder->toUnicode(bytes);
            for (const QChar ch : text) {
                if (ch == QLatin1Char('\n')) {
                    if (endOfLine())
                        return result;
                    continue;
                }
                // A CR before the line end belongs to the line end; anywhere else it is content.
                content = content || carriageReturn;
                carriageReturn = ch == QLatin1Char('\r');
                if (carriageReturn)
                    continue;
                if (ch == QChar(0xFEFF) && !content)
                    continue; // a byte-order mark the codec left
                content = true;
                if (ch == QLatin1Char('\t'))
                    return QLatin1Char('\t'); // nothing on the line can win over a TAB
                tab = tab || ch == QLatin1Char('\t');
                semicolon = semicolon || ch == QLatin1Char(';');
                comma = comma || ch == QLatin1Char(',');
            }
            bytes = file.read(1 << 16);
        }
        if (file.error() != QFileDevice::NoError)
            errorText = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        endOfLine();
    } catch (const std::exception &e) {
        errorText = QStringLiteral("%1: %2").arg(fileName, ErrorText(e));
    } catch (...) {
        errorText = QStringLiteral("%1: onbekende fout bij het lezen").arg(fileName);
    }
    return result;
}

QChar GetFileDelimiter(const QString &fileName)
{
    QString ignored;
    return DetectFileDelimiter(fileName, ignored);
}

// --- Numbers ---

uint8_t CoverPercentToClass(double cover)
{
    static const double upperBounds[10] = {0.01, 1, 2, 3, 6, 12, 25, 50, 75, 100};
    for (uint8_t cls = 0; cls < 10; ++cls) {
        if (cover <= upperBounds[cls])
            return cls;
    }
    return 0; // above 100 (or not a number)
}

void MeanAndStdDev(std::vector<double> &values, int &count, double &mean, double &stdDev)
{
    // NaN last, so that the ordering stays strict and weak whatever the input.
    std::sort(values.begin(), values.end(), [](double a, double b) {
        return a < b || (!std::isnan(a) && std::isnan(b));
    });
    count = int(values.size());
    mean = 0;
    stdDev = 0;
    if (count == 0)
        return;
    double sum = 0;
    for (const double v : values)
        sum += v;
    mean = sum / count;
    double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    stdDev = std::sqrt(squares / count);
}

void MeanStdDevMinMax(std::vector<double> &values, int &count, double &mean, double &stdDev,
                      double &minimum, double &maximum)
{
    MeanAndStdDev(values, count, mean, stdDev);
    minimum = std::numeric_limits<double>::infinity();
    maximum = -std::numeric_limits<double>::infinity();
    for (const double v : values) {
        if (v < minimum)
            minimum = v;
        if (v > maximum)
            maximum = v;
    }
}

int RoundHalfUp(double x) { return NumberFormat::RoundHalfUp(x); }

long double RoundToDecimals(long double x, int decimals)
{
    return NumberFormat::RoundToDecimals(x, decimals);
}

// --- Vegetation-table sheets ---

int FindRowBelowMarker(const ISheetCells &sheet)
{
    const QString marker = QStringLiteral("_KORVALEN2_");
    const int rows = sheet.RowCount();
    for (int row = 1; row <= rows; ++row) {
        if (sheet.CellText(row, 1) == marker)
            return row + 1;
    }
    throw EKorvalenError(QStringLiteral("Geen correcte vegetatietabel voor KORVALEN v2!"));
}

int FindLastIntegerColumn(const ISheetCells &sheet, int row1)
{
    for (int col = sheet.ColCount(); col >= 1; --col) {
        if (NumberFormat::IsInteger(sheet.CellText(row1, col)))
            return col;
    }
    return -1;
}

// --- Legends and colours ---

namespace {

// The entry of dir named name without regard to case; the exact spelling wins when both exist.
// Empty when there is none.
QString FindEntryNoCase(const QDir &dir, const QString &name, QDir::Filters filters)
{
    if (!dir.exists())
        return QString();
    const QStringList entries = dir.entryList(filters | QDir::Hidden, QDir::Name);
    if (entries.contains(name))
        return name;
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

QString FindLegendFile(const QString &folder, const QString &fileName)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');

    const QString legendDirName = QStringLiteral("legenda");
    QString dirName = FindEntryNoCase(QDir(base.isEmpty() ? QStringLiteral(".") : base),
                                      legendDirName, QDir::Dirs | QDir::NoDotAndDotDot);
    if (dirName.isEmpty())
        dirName = legendDirName;
    const QString legendDir = base + dirName + QLatin1Char('/');

    QString path = legendDir;
    if (!fileName.isEmpty()) {
        const QString found = FindEntryNoCase(QDir(legendDir), fileName, QDir::Files);
        path += found.isEmpty() ? fileName : found;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        ShowWarning(QStringLiteral("Legendabestand '%1' niet gevonden").arg(path));
        return QString();
    }
    return path;
}

QString GetLegendFileName(const QString &folder, uint8_t index)
{
    static const char *const legendFiles[6] = {
        "ph_h2onw.avl",   "trofie_nw.avl",    "gvg_hydro.avl", "glg_hgveen10cm_45.avl",
        "wadden_zout.avl", "kwel.avl",
    };
    return FindLegendFile(folder, index < 6 ? QString::fromLatin1(legendFiles[index]) : QString());
}

TColor LightenColor(TColor color, uint8_t percent)
{
    if (percent > 100)
        throw std::range_error("LightenColor: percentage above 100");
    // Nearest integer of (255 - c) * percent / 100; everything is non-negative here.
    auto lighten = [percent](uint8_t c) -> uint8_t {
        return uint8_t(c + ((255u - c) * percent + 50u) / 100u);
    };
    return RGBColor(lighten(ColorRed(color)), lighten(ColorGreen(color)),
                    lighten(ColorBlue(color)));
}

// --- Proxy ---

namespace {

// One proxy address ("host", "host:port", "http://user:pw@host:port/") read by the rules of
// addresses (QUrl): the host stands between the scheme and its credentials on one side and the
// port, path, query or fragment on the other, so an "@" in a path or query names no host. A port
// is a whole number from 1 to 65535; any other port text names no port (0).
bool ParseProxyAddress(const QString &address, QString &server, int &port)
{
    server.clear();
    port = 0;
    const QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    const int schemeEnd = text.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd >= 0 ? text.left(schemeEnd) : QStringLiteral("http");
    const QString rest = schemeEnd >= 0 ? text.mid(schemeEnd + 3) : text;
    int end = rest.size();
    for (const QChar delimiter : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = rest.indexOf(delimiter);
        if (at >= 0)
            end = std::min(end, at);
    }
    // User name and password are never kept, not even in memory longer than this; a password
    // may hold an "@" of its own, so the host follows the last one.
    QString authority = rest.left(end);
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);

    QUrl url(scheme + QStringLiteral("://") + authority, QUrl::StrictMode);
    int given = url.isValid() ? url.port(0) : 0;
    if (!url.isValid()) {
        // Only the port may be at fault ("proxy:abc", "proxy:99999"): the host still counts.
        const int colon = authority.lastIndexOf(QLatin1Char(':'));
        if (colon > authority.lastIndexOf(QLatin1Char(']')))
            url = QUrl(scheme + QStringLiteral("://") + authority.left(colon), QUrl::StrictMode);
    }
    if (!url.isValid() || url.host().isEmpty())
        return false;
    server = url.host();
    port = given >= 1 && given <= 65535 ? given : 0;
    return true;
}

} // namespace

bool ParseProxyList(const QString &list, QString &server, int &port)
{
    server.clear();
    port = 0;
    QString text = list.trimmed();
    const QString httpKey = QStringLiteral("http=");
    const int httpPos = text.indexOf(httpKey);
    if (httpPos >= 0) {
        text = text.mid(httpPos + httpKey.size());
    } else if (text.contains(QLatin1Char('='))) {
        // A list of other protocols only ("ftp=f:21"): there is no proxy for HTTP, and
        // "ftp=f" is no host name.
        return false;
    }
    // Only the first entry counts; the rest names other protocols or other proxies.
    const int semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        text = text.left(semicolon);
    return ParseProxyAddress(text, server, port);
}

bool GetSystemProxy(QString &server, int &port)
{
    server.clear();
    port = 0;
    QString value = QString::fromLocal8Bit(qgetenv("http_proxy")).trimmed();
    if (value.isEmpty())
        value = QString::fromLocal8Bit(qgetenv("HTTP_PROXY")).trimmed();
    return ParseProxyAddress(value, server, port);
}

TProxy SystemProxy()
{
    TProxy proxy;
    int port = 0;
    GetSystemProxy(proxy.Server, port);
    proxy.Port = port;
    return proxy;
}

// --- Accounts and web site ---

QString GetWindowsUserName()
{
    if (const passwd *pw = getpwuid(geteuid())) {
        if (pw->pw_name && pw->pw_name[0])
            return QString::fromLocal8Bit(pw->pw_name);
    }
    return QString::fromLocal8Bit(qgetenv("USER"));
}

bool IsDeveloperMode(const QString &firstParam, const QString &userName,
                     const QString &developerAccount)
{
    if (developerAccount.isEmpty())
        return false;
    if (firstParam.toUpper() == QLatin1String("CURSUS"))
        return false;
    return userName.toUpper() == developerAccount.toUpper();
}

bool IsManagerUser(const QString &firstParam, const QString &userName,
                   const QString &developerAccount, const QString &managerAccount)
{
    if (IsDeveloperMode(firstParam, userName, developerAccount))
        return true;
    return !managerAccount.isEmpty() && userName.toUpper() == managerAccount.toUpper();
}

namespace {
QString DeveloperAccount() { return SettingText(QStringLiteral("Algemeen/OntwikkelaarAccount")); }
QString ManagerAccount() { return SettingText(QStringLiteral("Algemeen/BeheerderAccount")); }
} // namespace

bool IsDeveloperMode(const QStringList &args)
{
    return IsDeveloperMode(args.value(0), GetWindowsUserName(), DeveloperAccount());
}

bool IsManagerUser(const QStringList &args)
{
    return IsManagerUser(args.value(0), GetWindowsUserName(), DeveloperAccount(),
                         ManagerAccount());
}

QString GetWebBaseUrl(const QStringList &args)
{
    if (args.value(0) == QLatin1String("localhost"))
        return QStringLiteral("http://localhost/");
    const QString defaultHost = QStringLiteral("www.korvalen.nl");
    QString host = SettingText(QStringLiteral("Algemeen/WebHost"), defaultHost).trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty())
        host = defaultHost;
    return QStringLiteral("https://") + host + QLatin1Char('/');
}

// --- Services ---

bool IsInternetConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (!iface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

bool StringsEqual(const QString &a, const QString &b)
{
    // A null and an empty text count as the same.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return a == b;
}

bool SaveTextFileUtf8(const QString &fileName, const QString &text)
{
    try {
        TSafeSave::SaveBytes(fileName, QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8());
        return true;
    } catch (const EKorvalenError &) {
        return false;
    }
}

namespace {

bool ReadSysFlag(const QString &path, bool &flag)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    flag = file.readAll().trimmed() == "1";
    return true;
}

} // namespace

bool IsRemovableDrive(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    // /dev/sdb1, or a link to it such as /dev/disk/by-uuid/...
    QString device = QString::fromLocal8Bit(storage.device());
    const QString resolved = QFileInfo(device).canonicalFilePath();
    if (!resolved.isEmpty())
        device = resolved;
    if (!device.startsWith(QLatin1String("/dev/")))
        return false; // network, overlay, tmpfs and the like
    const QString name = QFileInfo(device).fileName();
    const QString blockDir = QStringLiteral("/sys/class/block/") + name;
    bool removable = false;
    if (ReadSysFlag(blockDir + QStringLiteral("/removable"), removable))
        return removable;
    // A partition carries no flag of its own: its folder lies inside the disk's folder.
    const QString partitionDir = QFileInfo(blockDir).canonicalFilePath();
    if (partitionDir.isEmpty())
        return false;
    if (ReadSysFlag(QFileInfo(partitionDir).path() + QStringLiteral("/removable"), removable))
        return removable;
    return false;
}

void InitKorvalenResources()
{
    // The resources live in a static library: registering them here also keeps the linker
    // from dropping them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(korvalen);
        return true;
    }();
    (void)registered;
}

QString LoadResourceText(const QString &name)
{
    InitKorvalenResources();
    QFile file(QStringLiteral(":/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw EKorvalenError(QStringLiteral("Resource '%1' niet gevonden").arg(name));
    return QString::fromUtf8(file.readAll());
}

int VariantToIntDef(const QVariant &value, int def)
{
    if (value.isNull() || !value.isValid())
        return def;
    int result = 0;
    return NumberFormat::ParseInt(value.toString(), result) ? result : def;
}

int YearOfDateTime(const QDateTime &dateTime) { return dateTime.date().year(); }

QString GetTempDirectory()
{
    QString path = QDir::tempPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

namespace {

// Copies one file, replacing the target through a temporary file beside it, so that a failed
// copy never leaves a half-written target. A failure is not reported (the copy is best effort).
void CopyOneFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QDir().mkpath(QFileInfo(target).absolutePath());
    try {
        TSafeSave out(target);
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty())
            out.Write(chunk);
        if (in.error() != QFileDevice::NoError)
            return;
        out.Commit();
    } catch (const EKorvalenError &) {
        return;
    }
    QFile::setPermissions(target, in.permissions());
}

} // namespace

void ShellCopyFiles(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || target.isEmpty())
        return;
    const QFileInfo targetInfo(target);
    QString destination = targetInfo.isDir()
                              ? QDir(target).filePath(sourceInfo.fileName())
                              : targetInfo.absoluteFilePath();
    destination = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    const QString sourcePath = QDir::cleanPath(sourceInfo.absoluteFilePath());
    const QString sourceCanonical = sourceInfo.canonicalFilePath();
    const QString destinationCanonical = QFileInfo(destination).canonicalFilePath();
    if (destination == sourcePath ||
        (!destinationCanonical.isEmpty() && destinationCanonical == sourceCanonical))
        return; // a copy onto itself

    if (!sourceInfo.isDir()) {
        CopyOneFile(sourcePath, destination);
        return;
    }
    // A folder into its own tree would copy itself without end.
    const QString sourceRoot = (sourceCanonical.isEmpty() ? sourcePath : sourceCanonical);
    QString destinationParent = QFileInfo(destination).absolutePath();
    const QString parentCanonical = QFileInfo(destinationParent).canonicalFilePath();
    if (!parentCanonical.isEmpty())
        destinationParent = parentCanonical;
    if ((destinationParent + QLatin1Char('/')).startsWith(sourceRoot + QLatin1Char('/')))
        return;

    // The listing is taken first, so nothing written below is copied again.
    QStringList files;
    QStringList dirs;
    QDirIterator it(sourcePath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(sourcePath).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            dirs << relative;
        else
            files << relative;
    }
    const QDir destinationDir(destination);
    QDir().mkpath(destination);
    for (const QString &dir : qAsConst(dirs))
        QDir().mkpath(destinationDir.filePath(dir));
    for (const QString &file : qAsConst(files))
        CopyOneFile(QDir(sourcePath).filePath(file), destinationDir.filePath(file));
}
