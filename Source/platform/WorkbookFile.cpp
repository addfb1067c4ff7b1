/*
 * Loads and saves workbooks, choosing the reader or writer by the file's extension and, for
 * spreadsheets being loaded, by the file's first bytes. LoadWorkbook sends xlsx and xls names to
 * LoadSpreadsheet, which checks the header and passes the file to the xlsx reader, to the xls
 * reader, or through decryption to the xlsx reader; text names go to the tab-delimited reader.
 * SaveWorkbook writes xlsx, encrypted when a password is given, or the active sheet as
 * tab-delimited text. Failures found here throw EKorvalenError.
 */
#include "WorkbookFile.h"

#include "BiffLook.h"
#include "CompoundFile.h"
#include "DelimitedText.h"
#include "KorvalenError.h"
#include "OfficeCrypto.h"
#include "SafeSave.h"
#include "XlsReader.h"
#include "XlsxReader.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

enum class TFileKind { Xlsx, Xls, Text, Unknown };

TFileKind KindOfName(const QString &path, bool loading)
{
    // The suffix is lower-cased and given a leading dot, so "Book.XLSX" yields ".xlsx", and a name
    // without an extension yields ".", which matches nothing and ends as Unknown.
    const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String(".xlsx") || suffix == QLatin1String(".xltx"))
        return TFileKind::Xlsx;
    if (suffix == QLatin1String(".xls") || suffix == QLatin1String(".xlt"))
        return TFileKind::Xls;
    if (suffix == QLatin1String(".csv") || suffix == QLatin1String(".txt"))
        return TFileKind::Text;
    // Workbooks chosen by the user may carry any ".xls..." extension (".xlsm" and the like).
    if (loading && (suffix.startsWith(QLatin1String(".xls")) || suffix.startsWith(QLatin1String(".xlt"))))
        return TFileKind::Xls;
    return TFileKind::Unknown;
}

QString NativePath(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void CannotRead(const QString &path, const QString &reason)
{
    throw EKorvalenError(QStringLiteral("Bestand '%1' kan niet worden gelezen: %2").arg(NativePath(path), reason));
}

[[noreturn]] void CannotSave(const QString &path, const QString &reason)
{
    throw EKorvalenError(TSafeSave::CannotSave(path, reason));
}

TWorkbook LoadSpreadsheet(const QString &path, const QString &password)
{
    QFile file(path);
    if (!file.exists())
        CannotRead(path, QStringLiteral("het bestand bestaat niet"));
    if (!file.open(QIODevice::ReadOnly))
        CannotRead(path, file.errorString());
    // These first bytes pick the reader and are kept, so the xls path still gets the whole file.
    const QByteArray magic = file.read(24);
    // A zip package goes to the xlsx reader, whatever the extension, and that reader opens the
    // path itself, so this handle is closed first.
    if (magic.startsWith("PK")) {
        file.close();
        return TXlsxReader::ReadFile(path);
    }
    const bool compound = magic.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    if (!compound && !IsBareBiff(magic))
        CannotRead(path, QStringLiteral("het is geen werkmap"));
    // The header already read goes back in front of the rest, so the buffer starts at the file's
    // first byte.
    const QByteArray bytes = magic + file.readAll();
    if (file.error() != QFileDevice::NoError)
        CannotRead(path, file.errorString());
    file.close();
    if (compound) {
        // The compound structure is checked before anything inside it is looked at, and a
        // non-empty defect text becomes the error reason.
        const QString defect = CompoundFileDefect(bytes);
        if (!defect.isEmpty())
            CannotRead(path, defect);
        if (IsEncryptedPackage(bytes)) {
            if (password.isEmpty())
                CannotRead(path, QStringLiteral("de werkmap is met een wachtwoord beveiligd"));
            return TXlsxReader::ReadBuffer(DecryptPackage(bytes, password, path), path);
        }
    }
    // Unencrypted compound files and bare BIFF streams end here, so any password given for them is
    // ignored.
    return TXlsReader::ReadBytes(bytes, path);
}

} // namespace

TWorkbook LoadWorkbook(const QString &path, const QString &password)
{
    switch (KindOfName(path, true)) {
    case TFileKind::Xlsx:
    case TFileKind::Xls:
        return LoadSpreadsheet(path, password);
    case TFileKind::Text: {
        TWorkbook workbook;
        // The sheet takes the name up to the last dot ("a.b.txt" gives "a.b"), and ".csv" files
        // are also split on tabs.
        TSheet &sheet = workbook.AddSheet(QFileInfo(path).completeBaseName());
        TDelimitedText::Read(path, QLatin1Char('\t'), sheet);
        return workbook;
    }
    case TFileKind::Unknown:
        break;
    }
    // Only Unknown reaches this; the message shows the extension as typed, not lower-cased.
    CannotRead(path, QStringLiteral("bestandstype '%1' wordt niet ondersteund").arg(QFileInfo(path).suffix()));
}

void SaveWorkbook(const TWorkbook &workbook, const QString &path, const QString &password)
{
    switch (KindOfName(path, false)) {
    case TFileKind::Xlsx: {
        if (password.isEmpty()) {
            TXlsxWriter::WriteFile(workbook, path);
            return;
        }
        // The package is read back before it is encrypted (WriteBuffer), the encrypted file is
        // checked for its size on the disk.
        TSafeSave::SaveBytes(path, EncryptPackage(TXlsxWriter::WriteBuffer(workbook), password));
        return;
    }
    case TFileKind::Xls:
        // CannotSave never returns, so this case does not fall through into Text.
        CannotSave(path, QStringLiteral("het xls-formaat kan niet worden geschreven; kies .xlsx"));
    case TFileKind::Text:
        if (!password.isEmpty())
            CannotSave(path, QStringLiteral("een tekstbestand kan niet met een wachtwoord worden beveiligd"));
        // Only the active sheet is written; with no sheets there would be no sheet for ActiveSheet
        // to return.
        if (workbook.SheetCount() == 0)
            CannotSave(path, QStringLiteral("de werkmap heeft geen werkblad"));
        TDelimitedText::WriteTabUtf8(workbook.ActiveSheet(), path);
        return;
    case TFileKind::Unknown:
        break;
    }
    CannotSave(path, QStringLiteral("bestandstype '%1' wordt niet ondersteund").arg(QFileInfo(path).suffix()));
}
