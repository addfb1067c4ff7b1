// Fuzz entry for what the mapping service sends back: any bytes as the search reply, as the
// login reply, and as a package's location. Each reader must either read them or throw its own
// error; a crash, a hang or an out-of-range access is a finding. A reply that is read must also
// survive being written and read again.
#include "FuzzSupport.h"

#include "KorvalenError.h"
#include "KorvalenZORVJSON.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    try {
        const TRootClass root = TRootClass::FromJsonString(bytes);
        TRootClass::FromJsonString(root.ToJsonString());
    } catch (const EKorvalenError &) {
    }
    try {
        ParseZorvToken(bytes);
    } catch (const EKorvalenError &) {
    }
    double x = 0;
    double y = 0;
    ParseWktPoint(QString::fromUtf8(bytes), x, y);
    return 0;
}
