#pragma once
// Merging two or more projects of the projects folder into one new project N:
//
//   N.shp       every polygon of every project with a map (key 1 or more), field ELMID
//   N.xlsx      the project workbook: all plots and all species (sheet 1), all map elements
//               (sheet 2), protected with the workbook password
//   N.korvalen  the project file, eight lines in UTF-8 ("Vrij formaat", or "Vegetatietabel
//               zonder kaart" when no source has a map), with the sources' common ecosystem
//
// Project i (counted from 0 in the given order) keeps apart by renumbering: its polygon and
// element ids become i × 100000 + id; unless the projects share one local typology its local
// type codes get the prefix "A$", "B$", ... Plots are sorted by local type, species by
// scientific name. Species are matched by species number.
//
// Nothing is silently lost or mixed: ids of 100000 or more, more projects than prefix letters,
// and aquatic with terrestrial sources are refused; what the merged project cannot carry (the
// user's values and deleted plots of sheets 3 to 5) and sources in different landscapes are
// named in a question before anything is written. All sources are read before anything is
// written, and the three files are written under temporary names and put in place at the end,
// so a failure leaves no half-merged project and a source can be chosen as the merged name.

#include <QString>
#include <QStringList>

class TKorvalenProjectMerge
{
public:
    // How a merge ended: done; refused because of the name (the name edit should get the
    // focus); or refused for another reason, or declined by the user. Messages have been shown.
    enum TResult { Merged, NameRefused, Refused };

    // folder: the projects folder. openProject: the name of the project open in the main
    // window (empty when none): its files are never overwritten behind its back.
    TKorvalenProjectMerge(const QString &folder, const QString &openProject = QString());

    // projects: names without extension, in list order. Failures while reading or writing throw
    // EKorvalenError, with nothing written.
    TResult MergeProjects(const QString &name, const QStringList &projects, bool uniformTypology);

    // The projects of the folder: every "*.korvalen" file's name without extension, sorted.
    static QStringList ProjectList(const QString &folder);

    static constexpr int IdBlock = 100000;
    static constexpr int MaxPrefixedProjects = 26;

private:
    QString FFolder;
    QString FOpenProject;
};
