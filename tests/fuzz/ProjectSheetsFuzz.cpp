// The sheets of a project workbook as opening a project reads them: the vegetation table (sheet
// 1), the map elements (2), the user's species values (3), vegetation-type values (4) and deleted
// plots (5). The input is the workbook as text, so that mutations reach the sheets' logic rather
// than the zip: sheets separated by a form feed, rows by a line end, cells by a TAB; "TRUE" and
// "FALSE" are Booleans, plain decimals numbers, anything else text. The first byte chooses the
// ecosystem and whether the project has a map.
#include "FuzzSupport.h"

#include "DelimitedText.h"
#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "RecordingInteraction.h"
#include "XlsxWriter.h"

KORVALEN_FUZZ_START(NoWidgets)

namespace {

TWorkbook WorkbookOfText(const QString &text)
{
    TWorkbook workbook;
    const QStringList sheets = text.split(QLatin1Char('\f'));
    for (int s = 0; s < sheets.size() && s < 5; ++s) {
        TSheet &sheet = workbook.AddSheet();
        const QStringList rows = sheets.at(s).split(QLatin1Char('\n'));
        for (int r = 0; r < rows.size() && r < 200; ++r) {
            const QStringList cells = rows.at(r).split(QLatin1Char('\t'));
            for (int c = 0; c < cells.size() && c < 200; ++c) {
                const QString &cell = cells.at(c);
                double number = 0;
                if (cell == QLatin1String("TRUE") || cell == QLatin1String("FALSE"))
                    sheet.SetBoolean(r + 1, c + 1, cell == QLatin1String("TRUE"));
                else if (TDelimitedText::IsPlainNumber(cell.constData(), cell.size(), number))
                    sheet.SetNumber(r + 1, c + 1, number);
                else
                    sheet.SetText(r + 1, c + 1, cell);
            }
        }
    }
    return workbook;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString path = FuzzSupport::Home().filePath(QStringLiteral("project.xlsx"));
    try {
        TXlsxWriter::WriteFile(WorkbookOfText(text), path);
    } catch (const EKorvalenError &) {
        return 0; // more than a workbook holds
    }
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    TProjectState state;
    state.FEcoParams.Load(data[0] & 1 ? TEcoSystem::esAquatisch : TEcoSystem::esTerrestrisch);
    state.FParamCount = state.FEcoParams.Count();
    state.SetDefaultParameters();
    state.FShapefile = data[0] & 2 ? QStringLiteral("kaart.shp") : QString();
    state.FKorvalenVegTable = path;
    try {
        state.LoadProjectTable(path);
        state.ReadUserSpeciesIndicators();
        state.ReadUserVegtypeIndicators();
    } catch (const EKorvalenError &) {
    }
    return 0;
}
