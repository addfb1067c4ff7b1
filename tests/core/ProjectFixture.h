#pragma once
// A small project for the loading tests: a reference database made from the compiled-in schema,
// project workbooks built cell by cell and saved with the workbook password, and a project state
// set up the way the opening leaves it before the workbook is read.

#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "RecordingInteraction.h"
#include "SqlCipher.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ProjectFixture {

// One species row of sheet 1: the covers are texts, "" for an empty cell.
struct TSpeciesRow
{
    QString Name;
    QStringList Covers;
    QString Nr;
    QString Dutch;
};

// Sheet 1: header rows (label, then one value per plot), the marker row, the species rows.
// Species numbers that are whole numbers go in as number cells, as a spreadsheet keeps them.
inline void FillSheet1(TSheet &sheet, const std::vector<QStringList> &headers,
                       const std::vector<TSpeciesRow> &species, int plots)
{
    int row = 1;
    for (const QStringList &header : headers) {
        sheet.SetText(row, 1, header.value(0));
        for (int k = 1; k <= plots && k < header.size(); ++k)
            sheet.SetText(row, k + 2, header.at(k));
        ++row;
    }
    sheet.SetText(row++, 1, QStringLiteral("_KORVALEN2_"));
    for (const TSpeciesRow &s : species) {
        sheet.SetText(row, 1, s.Name);
        for (int k = 0; k < plots && k < s.Covers.size(); ++k)
            sheet.SetText(row, k + 3, s.Covers.at(k));
        bool whole = false;
        const int nr = s.Nr.toInt(&whole);
        if (whole && QString::number(nr) == s.Nr)
            sheet.SetNumber(row, plots + 3, nr);
        else
            sheet.SetText(row, plots + 3, s.Nr);
        sheet.SetText(row, plots + 4, s.Dutch);
        ++row;
    }
}

// Sheet 3 as saving the changes writes it from the working list.
inline void FillSheet3(TSheet &sheet, const std::vector<TSpeciesIndicators> &working, int P)
{
    for (size_t i = 0; i < working.size(); ++i) {
        const int row = int(i) + 1;
        sheet.SetNumber(row, 1, double(i));
        sheet.SetText(row, 2, working[i].SpeciesNr);
        for (int j = 0; j < P; ++j) {
            const TIndicator &ind = working[i].Indicators[size_t(j)];
            sheet.SetBoolean(row, 3 * j + 3, ind.Fixed);
            sheet.SetNumber(row, 3 * j + 4, ind.Fixed ? double(ind.Value) : double(MissingValue));
            sheet.SetNumber(row, 3 * j + 5, double(ind.Weight));
        }
    }
}

// The opening's part before the workbook: interaction recorder, reference database, site
// factors of the ecosystem with the defaults selected, landscape 1 (pH of the higher sands).
class TProject
{
public:
    explicit TProject(TEcoSystem eco = TEcoSystem::esTerrestrisch, const QString &inserts = QString(),
                      const QString &shapefile = QString())
    {
        EXPECT_TRUE(Dir.isValid());
        InitKorvalenResources();
        {
            TSqlCipherDatabase db;
            db.Open(Dir.filePath(DatabaseFileName), QString(), true);
            db.Exec(LoadResourceText(QStringLiteral("schema.sql")));
            db.Exec(QStringLiteral("INSERT INTO versie VALUES ('1.0');"
                                   "INSERT INTO vegetatietypen VALUES ('16B2', 'Lolio', 'Raaigras', 'DORN');"));
            if (!inserts.isEmpty())
                db.Exec(inserts);
        }
        Db = std::make_unique<TReferenceDatabase>(Dir.path());
        Db->OnShowVersion = [](const QString &) {};
        Db->OnTerminate = [] { FAIL() << "the program would end"; };

        State.FEcoParams.Load(eco);
        State.FParamCount = State.FEcoParams.Count();
        State.FLandscapeIdx = 1;
        State.FShapefile = shapefile;
        State.SetDefaultParameters();
        State.Database = Db.get();
        State.Hooks.ShowCounts = [this](uint32_t plots, uint16_t species) {
            ++CountsShown;
            ShownPlots = plots;
            ShownSpecies = species;
        };
    }

    int P() const { return State.FParamCount; }
    int R() const { return State.FTableHeaderRows; }
    int PlotCol(int plot) const { return 2 * P() + 4 + plot; }

    QString Save(const TWorkbook &workbook, const QString &name = QStringLiteral("project.xlsx"))
    {
        const QString path = Dir.filePath(name);
        SaveWorkbook(workbook, path, WorkbookPassword());
        return path;
    }

    // LoadProjectTable as the opening calls it: with the workbook's path in the state. A
    // workbook that cannot be loaded leaves its reason in LoadFailure.
    void Open(const QString &path)
    {
        State.FKorvalenVegTable = path;
        LoadFailure.clear();
        try {
            State.LoadProjectTable(path);
        } catch (const EKorvalenError &e) {
            LoadFailure = e.Message();
        }
    }
    QString LoadFailure;

    std::vector<QString> Errors() const
    {
        std::vector<QString> errors;
        for (const auto &call : Ui.Calls)
            if (call.Kind == QLatin1String("error"))
                errors.push_back(call.Text);
        return errors;
    }

    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    std::unique_ptr<TReferenceDatabase> Db;
    TProjectState State;
    int CountsShown = 0;
    uint32_t ShownPlots = 0;
    uint16_t ShownSpecies = 0;
};

} // namespace ProjectFixture
