#pragma once
// Projects with a map for the tests that open them in the main window or export and merge them:
// the form fixture's project (plots of types A, A, B, B, C, C) with sheet 2 of the project
// workbook holding map elements, a polygon shapefile of squares beside it, and the project file
// turned into a "Vrij formaat" project with that map.

#include "../app/FormProjectFixture.h"
#include "MapsFixture.h"

#include <QDir>
#include <QString>
#include <QVariant>
#include <vector>

namespace MapProjectFixture {

// One row of sheet 2. Id is written as a number when it is a whole number, else as text; Date
// as text (empty: no date) unless DateSerial is set, which writes a spreadsheet date cell.
struct TElementRow
{
    QString Id{};
    QString Type{};
    double Cover = 100;
    QString Name{};
    QString Syntaxon{};
    QString NatName{};
    QString Date{};
    double DateSerial = 0;
};

// Polygon 1 of type A, polygon 2 of B (60 %) and C (40 %), polygon 3 of C.
inline std::vector<TElementRow> DefaultElements()
{
    return {{"1", "A", 100, "Type A"}, {"2", "B", 60, "Type B"}, {"2", "C", 40, "Type C"}, {"3", "C", 100, "Type C"}};
}

// Three squares side by side, keys 1 to 3.
inline std::vector<MapsFixture::TSquare> DefaultSquares()
{
    return {{QStringLiteral("1"), 150000, 450000, 100},
            {QStringLiteral("2"), 150200, 450000, 100},
            {QStringLiteral("3"), 150400, 450000, 100}};
}

inline void FillSheet2(TSheet &sheet, const std::vector<TElementRow> &rows, const QString &keyField)
{
    const QStringList header = {keyField,      "Vegetatietype", "Bedekking_num",     "Gemeenschap",     "Syntaxon",
                                "LandTypeNed", "LandTypeWet",   "VeldSituatieDatum", "Oppervlakte (ha)"};
    for (int c = 0; c < header.size(); ++c)
        sheet.SetText(1, c + 1, header[c]);
    int r = 2;
    for (const TElementRow &row : rows) {
        bool whole = false;
        const int id = row.Id.toInt(&whole);
        if (whole)
            sheet.SetNumber(r, 1, id);
        else
            sheet.SetText(r, 1, row.Id);
        sheet.SetText(r, 2, row.Type);
        sheet.SetNumber(r, 3, row.Cover);
        sheet.SetText(r, 4, row.Name);
        sheet.SetText(r, 5, row.Syntaxon);
        sheet.SetText(r, 6, row.NatName);
        if (row.DateSerial > 0)
            sheet.SetNumber(r, 8, row.DateSerial);
        else
            sheet.SetText(r, 8, row.Date);
        sheet.SetNumber(r, 9, 1.0);
        ++r;
    }
}

// Gives the project of projectFile a map: sheet 2 with the rows, <name>.shp of the squares
// beside the project file. Returns the project file.
inline QString AddMap(const QString &projectFile, const std::vector<TElementRow> &rows = DefaultElements(),
                      const std::vector<MapsFixture::TSquare> &squares = DefaultSquares(),
                      const QString &keyField = QStringLiteral("ElmID"))
{
    const QString workbookPath = TKorvalenProjectFile::WorkbookPath(projectFile);
    TWorkbook workbook = LoadWorkbook(workbookPath, WorkbookPassword());
    FillSheet2(workbook.SheetCount() >= 2 ? workbook.Sheet(2) : workbook.AddSheet(), rows, keyField);
    SaveWorkbook(workbook, workbookPath, WorkbookPassword());

    const QFileInfo info(projectFile);
    const QString shapefile = QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".shp"));
    MapsFixture::WriteSquares(shapefile, squares, keyField);
    TKorvalenProjectFile definition;
    definition.Read(projectFile);
    definition.Project = TKorvalenProjectFile::VrijFormaat;
    definition.Shapefile = shapefile;
    definition.Write(projectFile);
    return projectFile;
}

inline QString MakeMapProject(const QString &projectsDir, const QString &name = QStringLiteral("kaart"),
                              const std::vector<TElementRow> &rows = DefaultElements(),
                              const std::vector<MapsFixture::TSquare> &squares = DefaultSquares())
{
    return AddMap(FormProjectFixture::MakeProject(projectsDir, name), rows, squares);
}

} // namespace MapProjectFixture
