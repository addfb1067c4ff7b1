// The update check's descriptor (version.xml): decoding by byte-order mark or declaration, the
// version text of the document element, and the comparison with the program's version.
#include "FuzzSupport.h"

#include "KorvalenError.h"
#include "UpdateCheck.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QString version = ReadVersionDescriptor(DecodeXmlText(FuzzSupport::Bytes(data, size)));
        VersionSortsBefore(QStringLiteral("2.4.9.0"), version);
        VersionSortsBefore(version, QStringLiteral("2.4.9.0"));
    } catch (const EKorvalenError &) {
    }
    return 0;
}
