#pragma once
// A small project for the window tests: the batch fixture's species and covers as sheet 1 of a
// password-protected project workbook, with a project file ("Vegetatietabel zonder kaart") beside
// it in the projects folder.

#include "BatchFixture.h"
#include "../core/ProjectFixture.h"

#include "KorvalenProjectFile.h"
#include "KorvalenProjectSession.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <QDir>
#include <QStringList>
#include <vector>

namespace FormProjectFixture {

// Header rows besides the plot numbers; the local types by default.
inline QString MakeProject(const QString &projectsDir, const QString &name,
                           const std::vector<QStringList> &extraHeaderRows = {})
{
    std::vector<ProjectFixture::TSpeciesRow> rows;
    const auto species = BatchFixture::ReferenceSpecies();
    const auto covers = BatchFixture::Covers();
    for (size_t n = 0; n < species.size(); ++n) {
        QStringList cells;
        for (int c : covers[n])
            cells << (c ? QString::number(c) : QString());
        rows.push_back({species[n].Name, cells, QString::number(species[n].Nr), species[n].Dutch});
    }
    std::vector<QStringList> headers = {{"Opnamenummer", "1", "2", "3", "4", "5", "6"},
                                        {"* Loc_type", "A", "A", "B", "B", "C", "C"}};
    headers.insert(headers.end(), extraHeaderRows.begin(), extraHeaderRows.end());
    TWorkbook workbook;
    ProjectFixture::FillSheet1(workbook.AddSheet(), headers, rows, 6);
    const QString projectFile = QDir(projectsDir).filePath(name + QStringLiteral(".korvalen"));
    SaveWorkbook(workbook, TKorvalenProjectFile::WorkbookPath(projectFile), WorkbookPassword());
    TKorvalenProjectFile definition;
    definition.Projectnaam = name;
    definition.Vegetatietabel = QStringLiteral("tabel.csv");
    definition.pH = BatchFixture::Landscape - 1;
    definition.Project = TKorvalenProjectFile::VegetatietabelZonderKaart;
    definition.Ecosysteem = TEcoSystem::esTerrestrisch;
    definition.Write(projectFile);
    return projectFile;
}

// The project dialog as a user who runs an existing project as it is defined, and who closes
// the dialog of a new project straight away.
inline TProjectDialogResult RunAsDefined(const TProjectDialogRequest &request)
{
    TProjectDialogResult result;
    if (request.New)
        return result;
    TKorvalenProjectFile definition;
    definition.Read(request.KorvalenProjectFile);
    result.Execute = true;
    result.LandscapeIdx = definition.pH;
    result.KorvalenVegTable = TKorvalenProjectFile::WorkbookPath(request.KorvalenProjectFile);
    result.Project = definition.Projectnaam;
    result.Shapefile = definition.PolygonShapefile(request.KorvalenProjectFile);
    result.EcoSystem = definition.Ecosysteem;
    return result;
}

} // namespace FormProjectFixture
