// The ArcView legend reader: any bytes as a legend file. The reader must either read them or
// throw its own error; a crash, a hang or an out-of-range access is a finding.
#include "FuzzSupport.h"

#include "Avl.h"
#include "KorvalenError.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::InputFile(data, size, QStringLiteral("fuzz.avl"));
    try {
        TAvl avl;
        avl.Read(path);
    } catch (const EKorvalenError &) {
    }
    return 0;
}
