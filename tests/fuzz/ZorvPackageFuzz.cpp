// A mapping package as a user brings it: any bytes as the package file (an SQLite file is taken
// as it is, a zip archive is unpacked and must hold one GeoPackage), and any text as an
// identification of a polygon or a relevé.
#include "FuzzSupport.h"

#include "KorvalenError.h"
#include "KorvalenZorvPackage.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::InputFile(data, size, QStringLiteral("pakket.zip"));
    try {
        TZorvPackage package(path);
        (void)package.GeoPackage();
    } catch (const EKorvalenError &) {
    }
    const QString text = QString::fromUtf8(FuzzSupport::Bytes(data, size));
    for (const auto kind : {TZorvPackage::TIdKind::Element, TZorvPackage::TIdKind::Releve}) {
        try {
            (void)TZorvPackage::ParseId(text, kind);
        } catch (const EKorvalenError &) {
        }
    }
    return 0;
}
