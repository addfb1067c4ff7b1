#pragma once
// The input files of the QVX-tool, made from an open, computed terrestrial project with a map:
// every polygon of the project's polygon shapefile that has map elements, with per site factor
// the cover-weighted mean of the values of the vegetation types mapped in it.
//
//   ExportRekentoolShapefile   a polygon shapefile in RD New (optionally packed into a zip); it
//                              is also the input of the map comparison, which reads LOCTYPE,
//                              LOCTYPENAM, LANTYPE, LANTYPENAM and the site-factor fields, with
//                              -9999 for "no value"
//   ExportRekentoolGeoPackage  a copy of the QVX template GeoPackage with one feature per
//                              polygon added to its layer "WaarnemingStandplaatsFactoren"
//
// A polygon has no value (-9999) only when none of its types has one; zero is a value. Nothing is
// written before the user has chosen the file, and every file is written under a temporary name
// and renamed into place, so a failed export leaves nothing half-written and nothing that was
// there destroyed. Failures throw EKorvalenError. The GIS files are read and written through
// the map module.

#include "KorvalenExports.h"
#include "KorvalenProjectState.h"
#include "VectorFile.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <map>
#include <memory>
#include <vector>

class IVectorReader;

// The texts of a polygon's map elements, in element order: local type codes joined by "+",
// their names joined by " + " ("??" for a code without a name), their national codes joined by
// "+" and national Dutch names joined by " + " (both "??" for a type without a national type).
struct TRekentoolTexts
{
    QString LocType;
    QString LocTypeNam;
    QString LanType;
    QString LanTypeNam;
};

TRekentoolTexts RekentoolTexts(const std::vector<TMapElement> &elements, const TProjectState &state);

// The polygon value of site factor `factor`: the mean of the type values weighted by cover;
// -9999 when none of the types has a value.
double RekentoolValue(const std::vector<TMapElement> &elements, const TProjectState &state, int factor);

class TKorvalenRekentoolExport
{
public:
    // context.SaveFolder is the projects folder: the save dialogs start there and the
    // GeoPackage template lives in its folder "QVX".
    TKorvalenRekentoolExport(const TProjectState &state, TExportContext context);

    // Returns the file that was written (the zip file when one was made), empty when the user
    // cancelled.
    QString ExportRekentoolShapefile();
    QString ExportRekentoolGeoPackage();

    // Survey dates by polygon key from sheet 2 of the project workbook (column 8 of the first row
    // of a key that has one). Rows with a key but without a date are counted, and the user is
    // warned about them; the export goes on. A date that cannot be read fails.
    std::map<int, QDate> CheckSurveyDates();

    // The fields of the QVX-tool shapefile, in their order.
    QVector<TVectorField> ShapefileFields() const;

private:
    // The save dialog, proposing "Abiotiek <project>" in the projects folder; empty when the user
    // cancelled.
    QString ChooseFile(const QString &filter, const QString &suffix) const;
    // The polygon shapefile, and the index of the key field in it. Throws when the file has no
    // such field: every polygon would be left out without a word.
    std::unique_ptr<IVectorReader> OpenPolygons(int &keyField) const;
    void CheckProject() const;

    const TProjectState &FState;
    TExportContext FContext;
};
