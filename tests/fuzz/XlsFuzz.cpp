// The .xls reader's own work in this process: the compound-file check and the first look at the
// workbook's records through libgsf. The conversion itself runs in a process of its own
// (ssconvert, under limits) and its result goes through the xlsx reader, which fuzz_xlsx covers.
#include "FuzzSupport.h"

#include "KorvalenError.h"
#include "XlsReader.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        (void)TXlsReader::FirstLook(FuzzSupport::Bytes(data, size), QStringLiteral("werkmap.xls"));
    } catch (const EKorvalenError &) {
    }
    return 0;
}
