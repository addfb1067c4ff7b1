// The .xls reader: the compound-file check and freexl behind it.
#include "FuzzSupport.h"

#include "KorvalenError.h"
#include "XlsReader.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::InputFile(data, size, QStringLiteral("werkmap.xls"));
    try {
        const TWorkbook workbook = TXlsReader::ReadFile(path);
        for (int s = 1; s <= workbook.SheetCount(); ++s)
            for (int r = 1; r <= workbook.Sheet(s).RowCount() && r <= 64; ++r)
                (void)workbook.Sheet(s).CellText(r, 1);
    } catch (const EKorvalenError &) {
    }
    return 0;
}
