#pragma once
// Small stateless routines that every part of the program calls: the message boxes (through the
// user-interaction seam), delimiter detection of text tables, cover classes, statistics, the
// marker-row search of vegetation tables, legend files, proxy, account tests and a few services
// of the operating system.

#include "KorvalenConstantsAndTypes.h"
#include "KorvalenError.h"
#include "SheetCells.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <stdexcept>
#include <vector>

// --- Message boxes and the one-choice query (all through UI()) ---

void ShowInfo(const QString &text);
void ShowWarning(const QString &text);
void ShowError(const QString &text);
bool AskYesNo(const QString &question);
QString InputComboQuery(const QString &caption, const QString &prompt, const QStringList &choices,
                        const QString &defaultText);

// The items one message names, however many there are: the first ten joined by separator, the
// rest counted (" en nog 12"). A map of thousands of damaged polygons must not ask for thousands
// of clicks.
QString ListedFirstTen(const QStringList &items, const QString &separator);

// --- Text tables ---

// The field delimiter of a text table: TAB, ';' or ',' when found; ' ' when the file holds no
// non-empty line (or cannot be read), '-' when it holds only one-field lines. Never throws: a
// failure to open or read leaves its message in errorText.
QChar DetectFileDelimiter(const QString &fileName, QString &errorText);
QChar GetFileDelimiter(const QString &fileName);

// --- Numbers ---

// Cover in per cent to cover class 0..9; above 100 gives 0.
uint8_t CoverPercentToClass(double cover);

// Population mean and standard deviation. Sorts values ascending in place (callers rely on it).
void MeanAndStdDev(std::vector<double> &values, int &count, double &mean, double &stdDev);
// As MeanAndStdDev, plus minimum and maximum (+inf and -inf for an empty array).
void MeanStdDevMinMax(std::vector<double> &values, int &count, double &mean, double &stdDev,
                      double &minimum, double &maximum);

// Forwards to NumberFormat, which is the one place that decides rounding.
int RoundHalfUp(double x);
long double RoundToDecimals(long double x, int decimals);

// --- Vegetation-table sheets ---

// The row below the first row whose column 1 holds exactly "_KORVALEN2_": the first species row.
// Throws EKorvalenError "Geen correcte vegetatietabel voor KORVALEN v2!" when there is none. A
// sheet of any size is searched (no 16-bit row limit).
int FindRowBelowMarker(const ISheetCells &sheet);

// The column (from 1) of the rightmost cell in row row1 whose text is an integer; -1 when none.
int FindLastIntegerColumn(const ISheetCells &sheet, int row1);

// --- Legends and colours ---

// folder + "legenda/" + the legend file of the terrestrial site factor index (0..5), with the
// folder and the file found without regard to case. A missing file (or an index above 5) shows a
// warning and gives an empty text.
QString GetLegendFileName(const QString &folder, uint8_t index);
// folder + "legenda/" + fileName, the folder and the file found without regard to case. A
// missing file shows the warning "Legendabestand '%s' niet gevonden" and gives an empty text.
QString FindLegendFile(const QString &folder, const QString &fileName);

// Moves each channel percent per cent towards white. Throws std::range_error above 100.
TColor LightenColor(TColor color, uint8_t percent);

// --- Proxy ---

// Server and port from a proxy list such as "proxy:3128" or "ftp=f:21;http=h:80". True when a
// server was found; otherwise server is empty and port 0. Addresses are read as URLs: nothing
// after a "/", "?" or "#" names the server, and a port outside 1..65535 counts as none (0).
bool ParseProxyList(const QString &list, QString &server, int &port);
// The system proxy for HTTP, from the environment (http_proxy, then HTTP_PROXY), read as above.
// Credentials in the value are dropped, never kept. False, empty and 0 when no proxy is set.
bool GetSystemProxy(QString &server, int &port);
TProxy SystemProxy();

// --- Accounts and web site ---

// The logged-on user's account name; empty when it cannot be found.
QString GetWindowsUserName();

// args: the command-line parameters without the program name. The account names come from the
// settings "Algemeen/OntwikkelaarAccount" and "Algemeen/BeheerderAccount"; an empty name matches
// nobody.
bool IsDeveloperMode(const QStringList &args);
bool IsManagerUser(const QStringList &args);
bool IsDeveloperMode(const QString &firstParam, const QString &userName,
                     const QString &developerAccount);
bool IsManagerUser(const QString &firstParam, const QString &userName,
                   const QString &developerAccount, const QString &managerAccount);

// Base address of the web site, ending in "/"; "http://localhost/" when the first parameter is
// exactly "localhost".
QString GetWebBaseUrl(const QStringList &args);

// --- Services ---

bool IsInternetConnected();
// True when both are empty or both are equal, case-sensitively.
bool StringsEqual(const QString &a, const QString &b);
// UTF-8 with byte-order mark, written beside the target and renamed into place. False on failure.
bool SaveTextFileUtf8(const QString &fileName, const QString &text);
// True when the path lies on a device that the system marks removable; false when unknown.
bool IsRemovableDrive(const QString &path);
// Makes the compiled-in resources available; LoadResourceText calls it itself.
void InitKorvalenResources();
// The compiled-in resource ":/" + name as UTF-8 text. Throws EKorvalenError when it is missing.
QString LoadResourceText(const QString &name);
// The variant's text as an integer; def when the variant is null or its text is no integer.
int VariantToIntDef(const QVariant &value, int def);
int YearOfDateTime(const QDateTime &dateTime);
// The system's temporary folder, ending in "/" so that a file name can be appended.
QString GetTempDirectory();
// Copies a file or a folder tree, replacing files without asking. A target that is an existing
// folder receives the source inside it; otherwise the target is the copy's own path. Failures are
// not reported.
void ShellCopyFiles(const QString &source, const QString &target);

inline QString IfThenText(bool condition, const QString &whenTrue, const QString &whenFalse)
{
    return condition ? whenTrue : whenFalse;
}
inline uint32_t IfThenCardinal(bool condition, uint32_t whenTrue, uint32_t whenFalse)
{
    return condition ? whenTrue : whenFalse;
}
