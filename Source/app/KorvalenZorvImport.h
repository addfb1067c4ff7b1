#pragma once
// Project format "ZORV-GeoPackage": a mapping package made into the files of a project. Sheet 1
// of the project workbook is the vegetation table of the package's relevés (species and cover
// codes translated through the reference database's views v_soortenlijst and v_covercodes),
// sheet 2 the vegetation types of the mapped polygons, and the polygons become the shapefile
// <name>.shp beside the workbook, in RD New with the field ELMID.
//
// Everything is built before anything is put in place: the shapefile waits under temporary
// names until the workbook has been saved (CommitShapefile), and an import that fails or is
// dropped leaves no file behind.

#include "KorvalenVegtableImport.h"
#include "VectorFile.h"
#include "Workbook.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class TReferenceDatabase;
class TZorvPackage;

class TZorvImport
{
public:
    explicit TZorvImport(TReferenceDatabase &database);
    ~TZorvImport();

    // ImportZorvGeoPackage up to the saving: reads the package, writes the polygons to
    // temporary files beside _excelfile and builds both sheets, merging the additional tables
    // (";"-separated) into sheet 1. Throws EKorvalenError with the message for the user.
    void Build(const QString &package, const QString &addVegTables, const QString &_excelfile);

    TWorkbook &Workbook() { return FWorkbook; }
    // "Onbekende soort: ..." and "Onbekende bedekkingscode: ...", in the order met.
    const QStringList &Remarks() const { return FRemarks; }
    // The polygon shapefile: _excelfile with the extension ".shp".
    QString Shapefile() const { return FShapefile; }

    // Moves the shapefile into place; call once the workbook is saved.
    void CommitShapefile();

    // --- the steps, each usable on its own ---
    // ExportZorvPolygons: the polygons into the pending shapefile and their areas (hectares, in
    // RD New) by element id. A layer without a coordinate system, an identification that holds
    // no element id and two polygons with the same id fail.
    void ExportZorvPolygons(const TZorvPackage &package);
    // Sheet 1 from the relevés and species records, sorted, before any additional table.
    void BuildVegetationTable(const TZorvPackage &package);
    // Sheet 2 from the vegetation types of the polygons.
    void BuildMapElements(const TZorvPackage &package);

    const std::map<int, double> &Areas() const { return FAreas; }

private:
    TReferenceDatabase &FDatabase;
    TWorkbook FWorkbook;
    QStringList FRemarks;
    QString FShapefile;
    std::map<int, double> FAreas; // element id -> hectares
    std::unique_ptr<IVectorWriter> FPolygons;
};
