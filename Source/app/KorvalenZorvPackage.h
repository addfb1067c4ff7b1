#pragma once
// A mapping package of the ZORV mapping service as the project dialog reads it: a GeoPackage
// (an SQLite file) given as ".gpkg" or packed in a ".zip" as the mapping service delivers it,
// opened read-only through the map module, and its relevés, species records and mapped
// vegetation types as plain records.
//
// Identifications carry the numbers the project uses ("ElmID-v123" a polygon, "Opname-17" a
// relevé); one parser takes them all, and a text it cannot read stops the import with a message
// that names it.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// One row of Q_VEGETATIEOPNAMEN_SYNTAXA: a relevé with one of its national types.
struct TZorvReleve
{
    int Nr = 0;
    QString LocalType;
    QString Syntaxon; // empty for a relevé without national type
    QString Identificatie; // the text the number was read from
};

// One row of Q_VEGETATIEOPNAMEN_SOORTEN.
struct TZorvSpeciesRecord
{
    int Releve = 0;
    QString Stratum;
    QString SpeciesCode;
    QString CoverCode;
};

// One row of Q_VLAKKEN_INFO: a vegetation type inside a mapped polygon.
struct TZorvPolygonType
{
    int ElementId = 0;
    QString LocalType;
    double Cover = 0;  // per cent
    QString LocalTypeName;
    QString Syntaxon;
    QString NationalNameWet;
    QString NationalNameNed;
    QString SurveyDate; // "yyyy/mm/dd", empty when unknown
};

class TZorvPackage
{
public:
    enum class TIdKind { Element, Releve };

    // Largest GeoPackage unpacked from a zip file.
    static constexpr quint64 MaxUnpackedBytes = quint64(4) * 1024 * 1024 * 1024;

    // A file beginning as an SQLite database is the package itself; one beginning as a zip
    // archive is unpacked into a temporary folder, which must give exactly one ".gpkg". Throws
    // EKorvalenError with the message for the user otherwise.
    explicit TZorvPackage(const QString &path);
    ~TZorvPackage();

    QString Path() const { return FPath; }
    // The GeoPackage to read: the file itself or the one unpacked from the zip file.
    QString GeoPackage() const { return FGeoPackage; }
    // A message about the GeoPackage as the user should read it: the unpacked copy lies in a
    // temporary folder the user never chose, so its path becomes the zip file's.
    QString Named(const QString &message) const;

    // CheckZorvGeoPackage: the layers "VegetatieKarteringPackage" and "VegetatieVlak" must be
    // there; the first missing one fails with its name.
    void CheckLayers() const;
    // Every value the package's readers use (the identifications, codes and names, the covers
    // and the survey dates of the queries below and of the polygon layer) held to its column's
    // declared type and to the reader's use, once, before the first of them reads the package:
    // GDAL would read "2x" in an integer column as 2 and a date that is no date as none. Throws
    // EKorvalenError naming the package (the zip file for an unpacked one), the layer, the row,
    // the column and the value. Columns the readers pass over are not looked at.
    void CheckValues() const;

    // The query results, ordered by number (relevé, then species code; element id); rows of
    // the same number keep the package's order. Each checks the package's values first.
    std::vector<TZorvReleve> Releves() const;
    std::vector<TZorvSpeciesRecord> SpeciesRecords() const;
    std::vector<TZorvPolygonType> PolygonTypes() const;

    // The number in an identification. A polygon's: its prefix "ElmID-" (any case) removed, and
    // one letter "v" or "l" (any case) after it. A relevé's: everything from the eighth
    // character on, whatever the first seven are ("Opname-17" gives 17). What is left must be a
    // whole number. Throws EKorvalenError naming the text otherwise.
    static int ParseId(const QString &text, TIdKind kind);
    static constexpr int ReleveNumberStart = 7; // characters before a relevé's number

private:
    QString FPath;
    QString FGeoPackage;
    std::unique_ptr<QTemporaryDir> FUnpacked;
    mutable bool FValuesChecked = false;
};
