// A polygon shapefile as the map module reads it (OGR, in RD New): any bytes as the set of
// files (.shp, .shx, .dbf, .prj, .cpg; see ShapefileSet.h), every field and feature read, and
// then the free-format map source's reading of its attribute table with the first field chosen
// as the first vegetation type.
#include "ShapefileSet.h"

#include "KorvalenError.h"
#include "KorvalenFreeFormatMap.h"
#include "OgrVectorFile.h"
#include "RecordingInteraction.h"
#include "Workbook.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::ShapefileSet(data, size, QStringLiteral("kaart"));
    TRecordingInteraction ui;
    TScopedInteraction scoped(ui);
    try {
        const std::unique_ptr<IVectorReader> reader = OpenOgrVector(path, TVectorOpenOptions());
        (void)reader->HasCrs();
        (void)reader->SourceEpsg();
        (void)reader->FeatureCount();
        (void)reader->FieldIndex(QStringLiteral("ELMID"));
        TVectorFeature feature;
        for (int i = 0; i < 2000 && reader->Next(feature); ++i)
            (void)feature.Attributes.size();
        reader->Rewind();
        if (!reader->Fields().isEmpty())
            ui.ComboAnswers = {reader->Fields().first().Name};
        TSheet sheet;
        TFreeFormatMap::ImportShapefile(*reader, sheet);
    } catch (const EKorvalenError &) {
    }
    return 0;
}
