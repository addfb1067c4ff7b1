// The xlsx reader on a package held in memory, and what the program then asks of every sheet.
#include "FuzzSupport.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "XlsxReader.h"

// Reads the bytes as an xlsx package. For each sheet, numbered from 1, it looks for the row below
// the marker and the last integer column from that row. It then takes the display text of at most
// 64 cells in each of the first 64 rows.
KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const TWorkbook workbook = TXlsxReader::ReadBuffer(FuzzSupport::Bytes(data, size));
        for (int s = 1; s <= workbook.SheetCount(); ++s) {
            const TSheet &sheet = workbook.Sheet(s);
            // An error here is caught for this sheet alone, so its cells are still read.
            try {
                const int row = FindRowBelowMarker(sheet);
                FindLastIntegerColumn(sheet, row);
            } catch (const EKorvalenError &) {
            }
            for (int r = 1; r <= sheet.RowCount() && r <= 64; ++r) {
                const TSheet::TRowView cells = sheet.RowCells(r);
                for (size_t c = 0; c < cells.size() && c < 64; ++c)
                    (void)sheet.DisplayText(cells[c]);
            }
        }
    } catch (const EKorvalenError &) {
    }
    return 0;
}
