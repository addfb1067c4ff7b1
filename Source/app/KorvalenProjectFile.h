#pragma once
// The project file <name>.korvalen: eight lines of "key<TAB>value", read by position.
//
//   1 Projectnaam                    the project name
//   2 Vegetatietabel                 vegetation table, or the mapping package of format 2
//   3 Additionele vegetatietabellen  further tables, separated by ";"
//   4 pH                             landscape index 0..6, -1 for none
//   5 Project                        project format 0..3
//   6 Shapefile                      formats 0 and 3; an empty line otherwise
//   7 Accessdatabase                 format 0; an empty line otherwise
//   8 Ecosysteem                     0 terrestrial, 1 aquatic
//
// The keys are written but never read: only the line's position counts. Files are written in
// UTF-8; the reader also takes a byte-order mark of any Unicode form and, for the seven-line
// files of merged projects, the system code page. A missing eighth line means terrestrial.

#include "KorvalenConstantsAndTypes.h"

#include <QString>

class TKorvalenProjectFile
{
public:
    // The project formats (radio group "Projectformat").
    enum TFormat : int {
        DigitaleStandaard = 0,
        VegetatietabelZonderKaart = 1,
        ZorvGeoPackage = 2,
        VrijFormaat = 3,
    };

    QString Projectnaam;
    QString Vegetatietabel;
    QString AdditioneleVegetatietabellen;
    int pH = -1;            // landscape index 0..6, -1 for none
    int Project = DigitaleStandaard;
    QString Shapefile;
    QString Accessdatabase;
    TEcoSystem Ecosysteem = TEcoSystem::esTerrestrisch;

    // Replaces every field by what the file says. A path relative to the project file's folder
    // that names a file there is made absolute; other paths stay as written. Values are
    // trimmed; a landscape that is no
    // whole number from 0 to 6 reads as -1, a format that is no whole number from 0 to 3 as 0,
    // and an ecosystem other than 1 as terrestrial. Throws EKorvalenError when the file cannot
    // be read.
    void Read(const QString &path);

    // Writes the eight lines (UTF-8, CR LF) beside the target and renames the result into place,
    // so a failure leaves an existing file as it was. The name is written trimmed, the other
    // values as they stand. Throws EKorvalenError when a value holds a TAB or a line break (it
    // would shift the lines or columns of the file) or when the file cannot be written.
    void Write(const QString &path) const;

    // The project workbook of a project file: the same path with the extension ".xlsx".
    static QString WorkbookPath(const QString &projectFile);
    // The polygon shapefile a project of this definition is shown with: the recorded shapefile
    // for formats 0 and 3, none for format 1, and the one the package import writes beside the
    // workbook for format 2.
    QString PolygonShapefile(const QString &projectFile) const;
};
