// The vegetation-table import of the project dialog from delimited text: the delimiter detection,
// the reading in any encoding its byte-order mark names, the ordering of plots and species, and
// the checks against the workbook's limits. The first byte chooses the direct reading's delimiter.
#include "FuzzSupport.h"

#include "DelimitedText.h"
#include "GeneralFunctions.h"
#include "KorvalenVegtableImport.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = FuzzSupport::InputFile(data + 1, size - 1, QStringLiteral("tabel.csv"));
    // Never throws, whatever the file holds.
    QString error;
    DetectFileDelimiter(path, error);
    try {
        TSheet sheet = TVegtableImport::ReadVegetationTable(path);
        TVegtableImport::OrderTable(sheet, 1, QString());
        TVegtableImport::AddNationalTypeRow(sheet, {{QStringLiteral("A"), QStringLiteral("16B2 - Raaigras")}});
        TVegtableImport::CheckWorkbookLimits(sheet);
    } catch (const EKorvalenError &) {
    }
    const QChar delimiters[] = {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')};
    TDelimitedReadOptions options;
    options.TextColumns = int(data[0] >> 4) - 1;
    try {
        TSheet sheet;
        TDelimitedText::Read(path, delimiters[data[0] % 3], sheet, options);
        for (int r = 1; r <= sheet.RowCount() && r <= 64; ++r)
            for (int c = 1; c <= sheet.ColCount() && c <= 64; ++c)
                (void)sheet.CellText(r, c);
    } catch (const EKorvalenError &) {
    }
    return 0;
}
