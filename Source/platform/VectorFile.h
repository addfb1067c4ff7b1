#pragma once
// GIS files outside the map canvas (shapefiles, KML, GeoPackages) as plain records: fields,
// attribute values and geometries as ISO WKB. The map module reads and writes them through
// GDAL/OGR; the rest of the program sees only these types, so it compiles and starts without
// any GIS library.

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

// The Dutch national grid; every layer the program makes is in it.
constexpr int RdNewEpsg = 28992;

// The one sentence in which a damaged GIS file is named: "Het GIS-bestand '<path>' is
// beschadigd: <what>." with what the damage is, and where.
inline QString DamagedVectorFileText(const QString &path, const QString &what)
{
    return QStringLiteral("Het GIS-bestand '%1' is beschadigd: %2.").arg(QDir::toNativeSeparators(path), what);
}

enum class TVectorFieldType { Integer, Integer64, Real, String, Date, DateTime, Other };

struct TVectorField
{
    QString Name;
    TVectorFieldType Type = TVectorFieldType::String;
    int Width = 0;     // 0: the driver's default
    int Precision = 0; // decimals of a Real
};

// The widest text field a shapefile can have.
constexpr int ShapefileTextWidth = 254;

// A text as a shapefile field of this width can hold it: the dBASE file is written in Latin-1,
// so other characters become "?", and a longer text is cut. True when something was changed.
inline bool FitShapefileText(QString &text, int width = ShapefileTextWidth)
{
    bool changed = false;
    for (QChar &c : text)
        if (c.unicode() > 0xFF) {
            c = QLatin1Char('?');
            changed = true;
        }
    if (text.size() > width) {
        text.truncate(width);
        changed = true;
    }
    return changed;
}

enum class TVectorGeometry { Unknown, Point, Polygon, MultiPolygon };

struct TVectorFeature
{
    qint64 Fid = -1;
    // One value per field, in field order; a null QVariant for a field without value. Integers
    // come as qlonglong, reals as double, dates as QDate, texts as QString.
    QVariantList Attributes;
    QByteArray Wkb;   // ISO WKB of the geometry; empty for a feature without geometry
    double Area = 0;  // of the geometry as handed out, in square map units (0 for points)
    // How the feature is drawn, as an OGR style string ("BRUSH(fc:#rrggbbaa);PEN(c:#rrggbbaa)");
    // written by formats that keep one (KML), empty for the format's own look.
    QString Style;
    // Read: the record's number in the file, counted from 1 (a shapefile's record in .shp and
    // .dbf; for other formats its place in the reading order).
    qint64 Record = 0;
    // Read: why the record's geometry could not be read, or is not this record's, or lies far
    // outside its coordinate system's area; empty when it is sound (see
    // IVectorReader::SetKeepUnreadableGeometry). Wkb is then empty.
    QString Fault;
    // Read: the values of the fields the reader checks (IVectorReader::SetCheckedFields) that
    // are not whole (a number with a stray character, "inf", a date that is no date), by field,
    // with the text found in the file; their attributes are null (see
    // IVectorReader::SetKeepDamagedValues).
    QMap<int, QString> DamagedValues;
};

struct TVectorOpenOptions
{
    QString Layer;            // empty: the file's first layer
    // Geometries are handed out in this coordinate system (transformed when the file is in
    // another one). A file without a coordinate system is taken to be in it. 0: as stored.
    int TargetEpsg = RdNewEpsg;
    // When set, the reader goes over the rows of this query instead of a layer: SQL in the
    // file's own dialect (SQLite for a GeoPackage), on the file opened read-only. Tables
    // without geometry can be read this way; Layer is then not used.
    QString Sql;
};

class IVectorReader
{
public:
    virtual ~IVectorReader() = default;
    virtual QString Path() const = 0;
    virtual QString LayerName() const = 0;
    // False when the file names no coordinate system (a shapefile without .prj).
    virtual bool HasCrs() const = 0;
    // The EPSG code of the file's own coordinate system, 0 when it has none or none is known.
    virtual int SourceEpsg() const = 0;
    virtual TVectorGeometry Geometry() const = 0;
    virtual const QVector<TVectorField> &Fields() const = 0;
    // Field index by name without regard to case; -1 when absent.
    virtual int FieldIndex(const QString &name) const = 0;
    virtual qint64 FeatureCount() = 0;
    // The next feature in file order; false at the end of the layer, and only there. Starts
    // again after Rewind. A damaged file is never read as a shorter layer: throws
    // EKorvalenError naming the file and the record (from 1, with its key where one is set)
    // when a record cannot be read, or when the layer ends before the records the file states
    // have all been read. A record whose geometry alone cannot be read, or with a damaged value
    // in a field the reader checks, throws as well, unless the reader keeps such records.
    // A shapefile without .prj is read as RD New; when a point of it lies far outside RD New's
    // area, or every coordinate it states lies within ±180 and ±90 (degrees), it throws naming
    // the missing .prj: the file is whole, its coordinate system is missing.
    virtual bool Next(TVectorFeature &feature) = 0;
    virtual void Rewind() = 0;
    // The field whose value names a record in messages, beside its number; -1 for none.
    virtual void SetKeyField(int field) = 0;
    // The fields whose values the caller uses (a key, covers, a date, site-factor values): each
    // value is held to its text in the file (a shapefile's .dbf) and one that is not whole is
    // damage. Fields the caller does not use are read as the file gives them, without a word.
    virtual void SetCheckedFields(const QVector<int> &fields) = 0;
    // Keep a record whose geometry cannot be read (its attributes can) instead of throwing: it
    // comes without geometry, with the reason in TVectorFeature::Fault. For readers that can
    // show what is whole and name what is not. A geometry with a point far outside the
    // coordinate system's area, and one the index places at another record, count as unreadable.
    virtual void SetKeepUnreadableGeometry(bool keep) = 0;
    // Keep a record with a damaged value in a checked field instead of throwing: the value comes
    // as null, named in TVectorFeature::DamagedValues.
    virtual void SetKeepDamagedValues(bool keep) = 0;
    // The refusal of a kept record's damaged value in field, as the reader says it when it does
    // not keep them: file, record, field and the text found.
    virtual QString DamagedValueMessage(const TVectorFeature &feature, int field) const = 0;
};

struct TVectorWriterSetup
{
    QString Path;
    // "ESRI Shapefile", "KML" (every geometry as it is, each feature with its own style; written
    // by the program itself, in degrees computed from the geometries' coordinate system, RD New
    // when they have none) or "GPKG";
    // any other name is GDAL's driver of that name.
    QString Driver = QStringLiteral("ESRI Shapefile");
    QString LayerName;        // empty: the file's base name
    TVectorGeometry Geometry = TVectorGeometry::Polygon;
    int SourceEpsg = RdNewEpsg; // the coordinate system of the geometries handed in
    // The same system by its definition (WKT), for one without an EPSG code (a .prj that names
    // none); used when SourceEpsg is 0. Neither: the geometries have no coordinate system.
    QString SourceWkt;
    QVector<TVectorField> Fields;
};

// Writes a new file. Everything goes to temporary names beside the target first; Commit reads
// the finished set back (every feature, each with its geometry) and only then moves it into
// place, replacing what was there. A writer destroyed without Commit, or a Commit that fails,
// leaves no new file behind and the old one as it was.
class IVectorWriter
{
public:
    virtual ~IVectorWriter() = default;
    // Attributes in the setup's field order; a null QVariant writes no value.
    virtual void Add(const TVectorFeature &feature) = 0;
    virtual void Commit() = 0;
    // The files the commit put in place (for a shapefile .shp, .shx, .dbf, .prj, .cpg).
    virtual QStringList CommittedFiles() const = 0;
};
