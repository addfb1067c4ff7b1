// The batch table reader: a TAB-separated table, and after a form feed an additional table whose
// plots are appended and whose species are merged.
#include "FuzzSupport.h"

#include "KorvalenBatchTable.h"
#include "KorvalenProjectState.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::Bytes(data, size);
    const int split = input.indexOf('\f');
    const QByteArray main = split < 0 ? input : input.left(split);
    const QString table = FuzzSupport::InputFile(reinterpret_cast<const uint8_t *>(main.constData()),
                                                 size_t(main.size()), QStringLiteral("tabel.csv"));
    QString added;
    if (split >= 0) {
        const QByteArray extra = input.mid(split + 1);
        added = FuzzSupport::InputFile(reinterpret_cast<const uint8_t *>(extra.constData()), size_t(extra.size()),
                                       QStringLiteral("extra.csv"));
    }
    TProjectState state;
    state.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    state.FParamCount = state.FEcoParams.Count();
    try {
        state.ImportVegetationTable(table, added);
        // What the rest of a batch run reads of the table.
        for (int r = 0; r < state.Vegtable.RowCount(); ++r)
            for (int c = 0; c < state.Vegtable.ColCount() && c < 64; ++c)
                (void)state.Vegtable.Cells(c, r);
    } catch (const EKorvalenError &) {
    }
    return 0;
}
