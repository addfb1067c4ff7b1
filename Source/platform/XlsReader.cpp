#include "XlsReader.h"

#include "CompoundFile.h"
#include "KorvalenError.h"

#include <QDir>
#include <QFile>

#include <freexl.h>

#include <cmath>

namespace {

QString FreexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("het bestand bestaat niet");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("onvoldoende geheugen");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return QStringLiteral("het is geen xls-werkmap");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("het bestand bevat geen werkmap");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER: return QStringLiteral("de tekens van de werkmap kunnen niet worden omgezet");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("het bestand is ernstig beschadigd");
    default: return QStringLiteral("het bestand is beschadigd of wordt niet ondersteund (freexl-fout %1)").arg(code);
    }
}

QString CannotRead(const QString &path, const QString &reason)
{
    return QStringLiteral("Bestand '%1' kan niet worden gelezen: %2").arg(QDir::toNativeSeparators(path), reason);
}

class THandle
{
public:
    ~THandle()
    {
        if (Handle)
            freexl_close(Handle);
    }
    const void *Handle = nullptr;
};

} // namespace

TWorkbook TXlsReader::ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw EKorvalenError(CannotRead(path, FreexlErrorText(FREEXL_FILE_NOT_FOUND)));
    // freexl reads outside its buffers on some damaged files: those never reach it.
    if (!file.open(QIODevice::ReadOnly))
        throw EKorvalenError(CannotRead(path, file.errorString()));
    const QString defect = CompoundFileDefect(file.readAll());
    if (!defect.isEmpty())
        throw EKorvalenError(CannotRead(path, defect));
    file.close();
    THandle xls;
    int rc = freexl_open(QFile::encodeName(path).constData(), &xls.Handle);
    if (rc != FREEXL_OK)
        throw EKorvalenError(CannotRead(path, FreexlErrorText(rc)));

    unsigned int info = 0;
    if (freexl_get_info(xls.Handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw EKorvalenError(CannotRead(path, QStringLiteral("de werkmap is met een wachtwoord beveiligd")));
    unsigned int sheetCount = 0;
    rc = freexl_get_info(xls.Handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    if (rc != FREEXL_OK)
        throw EKorvalenError(CannotRead(path, FreexlErrorText(rc)));
    if (sheetCount == 0)
        throw EKorvalenError(CannotRead(path, QStringLiteral("de werkmap bevat geen werkbladen")));

    TWorkbook workbook;
    for (unsigned int s = 0; s < sheetCount; ++s) {
        const char *name = nullptr;
        rc = freexl_get_worksheet_name(xls.Handle, (unsigned short)s, &name);
        if (rc != FREEXL_OK)
            throw EKorvalenError(CannotRead(path, FreexlErrorText(rc)));
        TSheet &sheet = workbook.AddSheet(QString::fromUtf8(name ? name : ""));
        rc = freexl_select_active_worksheet(xls.Handle, (unsigned short)s);
        if (rc != FREEXL_OK)
            throw EKorvalenError(CannotRead(path, FreexlErrorText(rc)));
        unsigned int rows = 0;
        unsigned short cols = 0;
        rc = freexl_worksheet_dimensions(xls.Handle, &rows, &cols);
        if (rc != FREEXL_OK)
            throw EKorvalenError(CannotRead(path, FreexlErrorText(rc)));

        std::vector<TPackedCell> row;
        for (unsigned int r = 0; r < rows; ++r) {
            row.assign(cols, TPackedCell::Empty());
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                rc = freexl_get_cell_value(xls.Handle, r, c, &value);
                if (rc != FREEXL_OK)
                    throw EKorvalenError(CannotRead(path, FreexlErrorText(rc)));
                switch (value.type) {
                case FREEXL_CELL_INT:
                    row[c] = TPackedCell::Number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    // A spreadsheet holds no NaN or infinity; a file that does shows the error
                    // value a spreadsheet shows for a number it cannot hold.
                    row[c] = std::isfinite(value.value.double_value) ? TPackedCell::Number(value.value.double_value)
                                                                     : sheet.PackText(QStringLiteral("#NUM!"));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    row[c] = sheet.PackText(QString::fromUtf8(value.value.text_value ? value.value.text_value : ""));
                    break;
                default:
                    break;
                }
            }
            sheet.SetRowCells(int(r + 1), std::move(row));
            row = std::vector<TPackedCell>();
        }
    }
    return workbook;
}
