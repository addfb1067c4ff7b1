// Reading shapefiles, KML and GeoPackages through GDAL/OGR (see OgrVectorFile.h).
#include "OgrVectorFile.h"

#include "CoordinateArea.h"
#include "GdalSupport.h"
#include "KorvalenError.h"
#include "NumberFormat.h"
#include "ShapefileRaw.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qgsogrutils.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

TVectorFieldType FieldTypeOf(OGRFieldType type)
{
    switch (type) {
    case OFTInteger:
        return TVectorFieldType::Integer;
    case OFTInteger64:
        return TVectorFieldType::Integer64;
    case OFTReal:
        return TVectorFieldType::Real;
    case OFTString:
        return TVectorFieldType::String;
    case OFTDate:
        return TVectorFieldType::Date;
    case OFTDateTime:
        return TVectorFieldType::DateTime;
    default:
        return TVectorFieldType::Other;
    }
}

TVectorGeometry GeometryOf(OGRwkbGeometryType type)
{
    switch (wkbFlatten(type)) {
    case wkbPoint:
        return TVectorGeometry::Point;
    case wkbPolygon:
        return TVectorGeometry::Polygon;
    case wkbMultiPolygon:
        return TVectorGeometry::MultiPolygon;
    default:
        return TVectorGeometry::Unknown;
    }
}

QVariant FieldValue(const OGRFeature &feature, int i, OGRFieldType type)
{
    if (!feature.IsFieldSetAndNotNull(i))
        return QVariant();
    switch (type) {
    case OFTInteger:
    case OFTInteger64:
        return QVariant(qlonglong(feature.GetFieldAsInteger64(i)));
    case OFTReal:
        return QVariant(feature.GetFieldAsDouble(i));
    case OFTDate:
    case OFTDateTime: {
        int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
        float ss = 0;
        feature.GetFieldAsDateTime(i, &y, &m, &d, &hh, &mm, &ss, &tz);
        const QDate date(y, m, d);
        if (type == OFTDate)
            return date.isValid() ? QVariant(date) : QVariant();
        return date.isValid() ? QVariant(QDateTime(date, QTime(hh, mm, int(ss)))) : QVariant();
    }
    default:
        return QVariant(QString::fromUtf8(feature.GetFieldAsString(i)));
    }
}

// GDAL tells a query from other statements by its first word: comment lines before it would make
// a query without rows come back as no result at all.
QByteArray StatementText(const QString &sql)
{
    QStringList lines = sql.split(QLatin1Char('\n'));
    while (!lines.isEmpty()
           && (lines.first().trimmed().isEmpty() || lines.first().trimmed().startsWith(QLatin1String("--"))))
        lines.removeFirst();
    return lines.join(QLatin1Char('\n')).toUtf8();
}

// A GeoPackage stores a layer without coordinate system under its entries "Undefined geographic
// SRS" (0) and "Undefined Cartesian SRS" (-1), which GDAL hands out as systems of their own.
bool IsUndefinedCrs(const OGRSpatialReference &srs)
{
    const char *name = srs.GetName();
    return EpsgCodeOf(srs) == 0 && name && QString::fromUtf8(name).startsWith(QLatin1String("Undefined "));
}

// The file as a vector data set, read-only. A GeoPackage lists its tables without geometry too,
// also those it does not register as layers. A shapefile's texts and field names are read in the
// encoding its .cpg or .dbf states (Latin-1 when neither does), whatever the process's setting:
// QGIS turns GDAL's own choice off for the whole process as soon as it opens a shapefile layer.
GDALDatasetUniquePtr OpenReadOnly(const QString &path, const TGdalErrors &errors)
{
    const QByteArray name = QFile::encodeName(path);
    GDALDriver *driver = GDALDriver::FromHandle(GDALIdentifyDriver(name.constData(), nullptr));
    const QString kind = driver ? QString::fromLatin1(driver->GetDescription()) : QString();
    QByteArray option;
    if (kind == QLatin1String("GPKG")) {
        option = "LIST_ALL_TABLES=YES";
    } else if (kind == QLatin1String("ESRI Shapefile")) {
        const QString encoding = QgsOgrUtils::readShapefileEncoding(path);
        option = "ENCODING=" + (encoding.isEmpty() ? QByteArray("ISO-8859-1") : encoding.toLatin1());
    }
    const char *const options[] = {option.constData(), nullptr};
    GDALDatasetUniquePtr dataset(GDALDataset::Open(name.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                   option.isEmpty() ? nullptr : options, nullptr));
    if (!dataset)
        throw EKorvalenError(QStringLiteral("Het GIS-bestand '%1' kan niet worden geopend%2")
                                 .arg(QDir::toNativeSeparators(path), errors.Suffix()));
    return dataset;
}

// A shapefile without .prj is read as RD New; one whose points lie elsewhere is whole, its
// coordinate system is missing.
[[noreturn]] void MissingPrj(const QString &path, double x, double y)
{
    throw EKorvalenError(QStringLiteral("Het GIS-bestand '%1' heeft geen .prj; gelezen als RD New (EPSG:%2), maar punt "
                                        "(%3, %4) valt daarbuiten: voeg het .prj-bestand toe.")
                             .arg(QDir::toNativeSeparators(path), QString::number(RdNewEpsg),
                                  NumberFormat::FormatShort(x), NumberFormat::FormatShort(y)));
}

class TOgrReader : public IVectorReader
{
public:
    TOgrReader(const QString &path, const TVectorOpenOptions &options)
        : FPath(path)
    {
        // A shapefile set is checked against what its files state before GDAL reads it: GDAL
        // takes a set cut short for a shorter layer.
        if (options.Sql.isEmpty() && QFileInfo(path).suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0)
            FRaw = std::make_unique<TShapefileRaw>(path);
        TGdalErrors errors;
        FDataset = OpenReadOnly(path, errors);
        if (!options.Sql.isEmpty()) {
            FLayer = FDataset->ExecuteSQL(StatementText(options.Sql).constData(), nullptr, nullptr);
            if (!FLayer)
                throw EKorvalenError(QStringLiteral("De opvraging op '%1' is mislukt%2")
                                         .arg(QDir::toNativeSeparators(path), errors.Suffix()));
            FResultSet = true;
        } else {
            FLayer = options.Layer.isEmpty() ? FDataset->GetLayer(0)
                                             : FDataset->GetLayerByName(options.Layer.toUtf8().constData());
        }
        if (!FLayer)
            throw EKorvalenError(options.Layer.isEmpty()
                                     ? QStringLiteral("Het GIS-bestand '%1' bevat geen kaartlaag.")
                                           .arg(QDir::toNativeSeparators(path))
                                     : QStringLiteral("Het GIS-bestand '%1' bevat geen kaartlaag '%2'.")
                                           .arg(QDir::toNativeSeparators(path), options.Layer));
        if (FRaw && (!FRaw->Valid() || QString::fromLatin1(FDataset->GetDriver()->GetDescription())
                                           != QLatin1String("ESRI Shapefile")))
            FRaw.reset();
        OGRFeatureDefn *defn = FLayer->GetLayerDefn();
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            OGRFieldDefn *f = defn->GetFieldDefn(i);
            FOgrTypes.push_back(f->GetType());
            FFields.push_back({QString::fromUtf8(f->GetNameRef()), FieldTypeOf(f->GetType()), f->GetWidth(),
                               f->GetPrecision()});
        }
        // GDAL's fields of a shapefile are the .dbf's, in their order.
        FRawValues = FRaw && FRaw->FieldCount() == FFields.size();
        const OGRSpatialReference *srs = FLayer->GetSpatialRef();
        if (srs && IsUndefinedCrs(*srs))
            srs = nullptr;
        FHasCrs = srs != nullptr;
        if (srs) {
            FSourceEpsg = EpsgCodeOf(*srs);
            if (options.TargetEpsg != 0)
                FTransform = TransformationTo(*srs, options.TargetEpsg);
        }
        if (FLayer->GetGeomType() != wkbNone)
            FArea = AreaOfUse(srs);
        FWithoutPrj = FRaw && !FHasCrs;
        // Degrees read as metres would lie in a few square metres off the coast of Africa, inside
        // the area round RD New: every coordinate the file states within ±180 and ±90 says it.
        double x = 0, y = 0;
        if (FWithoutPrj && FRaw->StatesDegrees() && FRaw->FirstPoint(x, y))
            MissingPrj(FPath, x, y);
    }

    ~TOgrReader() override
    {
        if (FResultSet)
            FDataset->ReleaseResultSet(FLayer);
    }

    QString Path() const override { return FPath; }
    QString LayerName() const override { return QString::fromUtf8(FLayer->GetName()); }
    bool HasCrs() const override { return FHasCrs; }
    int SourceEpsg() const override { return FSourceEpsg; }
    TVectorGeometry Geometry() const override { return GeometryOf(FLayer->GetGeomType()); }
    const QVector<TVectorField> &Fields() const override { return FFields; }

    int FieldIndex(const QString &name) const override
    {
        for (int i = 0; i < FFields.size(); ++i)
            if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    qint64 FeatureCount() override { return FLayer->GetFeatureCount(TRUE); }

    bool Next(TVectorFeature &out) override
    {
        TGdalErrors errors;
        OGRFeatureUniquePtr feature(FLayer->GetNextFeature());
        if (!feature) {
            CheckEnd(errors);
            return false;
        }
        ++FRead;
        // A shapefile's feature id is its record's place in the file.
        const int record = int(feature->GetFID());
        out.Record = FRaw ? feature->GetFID() + 1 : FRead;
        FLastRecord = out.Record;
        out.Fid = feature->GetFID();
        out.Attributes.clear();
        out.Attributes.reserve(FFields.size());
        for (int i = 0; i < FFields.size(); ++i)
            out.Attributes.append(FieldValue(*feature, i, FOgrTypes[size_t(i)]));
        out.Wkb.clear();
        out.Area = 0;
        out.Fault.clear();
        out.DamagedValues.clear();
        CheckValues(out, record);
        OGRGeometry *geometry = feature->GetGeometryRef();
        QString fault = FRaw ? FRaw->RecordFault(record) : QString();
        if (fault.isEmpty() && errors.Failed()) {
            // With a geometry read, what failed was the record's attributes.
            if (geometry)
                Damaged(out, QStringLiteral("record %1%2 kan niet worden gelezen (%3)"), errors.LastMessage());
            fault = errors.LastMessage();
        }
        if (fault.isEmpty() && !geometry && FRaw && !FRaw->IsNullShape(record))
            fault = QStringLiteral("er is geen vorm uit te lezen");
        if (fault.isEmpty() && geometry) {
            double x = 0, y = 0;
            if (!FWithoutPrj)
                fault = OutsideArea(*geometry, FArea);
            else if (!geometry->IsEmpty() && PointOutside(*geometry, FArea, x, y))
                MissingPrj(FPath, x, y);
        }
        if (!fault.isEmpty()) {
            if (!FKeepUnreadable)
                Damaged(out, QStringLiteral("de geometrie van record %1%2 kan niet worden gelezen (%3)"), fault);
            out.Fault = fault;
            return true;
        }
        if (geometry) {
            if (FTransform && geometry->transform(FTransform.get()) != OGRERR_NONE)
                throw EKorvalenError(QStringLiteral("Record %1%2 van '%3' kan niet naar RD New (EPSG:%4) worden "
                                                    "omgezet.")
                                         .arg(QString::number(out.Record), KeyText(out),
                                              QDir::toNativeSeparators(FPath), QString::number(RdNewEpsg)));
            out.Wkb.resize(int(geometry->WkbSize()));
            geometry->exportToWkb(wkbNDR, reinterpret_cast<unsigned char *>(out.Wkb.data()), wkbVariantIso);
            out.Area = AreaOf(*geometry);
        }
        return true;
    }

    void Rewind() override
    {
        FLayer->ResetReading();
        FRead = 0;
        FLastRecord = 0;
    }

    void SetKeyField(int field) override { FKeyField = field; }
    void SetCheckedFields(const QVector<int> &fields) override
    {
        FChecked.clear();
        for (int field : fields)
            if (field >= 0 && field < FFields.size() && !FChecked.contains(field))
                FChecked << field;
    }
    void SetKeepUnreadableGeometry(bool keep) override { FKeepUnreadable = keep; }
    void SetKeepDamagedValues(bool keep) override { FKeepDamagedValues = keep; }

    QString DamagedValueMessage(const TVectorFeature &feature, int field) const override
    {
        QString expected = QStringLiteral("geen getal");
        switch (FRawValues ? FRaw->FieldKind(field) : TShapefileRaw::TKind::Number) {
        case TShapefileRaw::TKind::Integer:
            expected = QStringLiteral("geen geheel getal");
            break;
        case TShapefileRaw::TKind::Date:
            expected = QStringLiteral("geen datum");
            break;
        default:
            break;
        }
        return DamagedVectorFileText(FPath, QStringLiteral("de tekst '%1' in veld '%2' van record %3%4 is %5")
                                                .arg(feature.DamagedValues.value(field), FFields.value(field).Name,
                                                     QString::number(feature.Record), KeyText(feature), expected));
    }

private:
    // The values of the checked fields held against the .dbf's own texts: one that is not whole
    // becomes null, so that no reader takes what GDAL made of it (another polygon's key, a
    // smaller cover, infinity); unless such values are kept, the record is refused. The key names
    // the record in messages only when it is whole.
    void CheckValues(TVectorFeature &out, int record)
    {
        FKeyDamaged = false;
        if (!FRawValues)
            return;
        for (int field : FChecked)
            if (const std::optional<QString> text = FRaw->DamagedValue(record, field))
                out.DamagedValues.insert(field, *text);
        FKeyDamaged = FKeyField >= 0
                      && (out.DamagedValues.contains(FKeyField) || FRaw->DamagedValue(record, FKeyField).has_value());
        for (auto it = out.DamagedValues.cbegin(); it != out.DamagedValues.cend(); ++it)
            out.Attributes[it.key()] = QVariant();
        if (!out.DamagedValues.isEmpty() && !FKeepDamagedValues)
            throw EKorvalenError(DamagedValueMessage(out, out.DamagedValues.firstKey()));
    }

    // " (ELMID 12)" for a record whose key field is set and has a whole value.
    QString KeyText(const TVectorFeature &feature) const
    {
        if (FKeyField < 0 || FKeyField >= FFields.size() || FKeyDamaged)
            return QString();
        const QVariant &key = feature.Attributes.value(FKeyField);
        if (key.isNull())
            return QString();
        return QStringLiteral(" (%1 %2)").arg(FFields[FKeyField].Name, key.toString());
    }

    // what: the damage with %1 the record, %2 its key text and %3 the reason.
    [[noreturn]] void Damaged(const TVectorFeature &feature, const QString &what, const QString &why) const
    {
        throw EKorvalenError(
            DamagedVectorFileText(FPath, what.arg(QString::number(feature.Record), KeyText(feature), why)));
    }

    // The layer ended: at its end, or because what came next could not be read.
    void CheckEnd(const TGdalErrors &errors)
    {
        if (errors.Failed())
            throw EKorvalenError(DamagedVectorFileText(
                FPath, QStringLiteral("na record %1 kan niet verder worden gelezen (%2)")
                           .arg(QString::number(FLastRecord), errors.LastMessage())));
        // Records marked deleted in the .dbf are not handed out.
        const qint64 expected = FRaw ? FRaw->RecordCount() - FRaw->DeletedRecords() : 0;
        if (FRead < expected)
            throw EKorvalenError(DamagedVectorFileText(
                FPath, QStringLiteral("er zijn %1 van de %2 records gelezen; na record %3 kan niet verder worden gelezen")
                           .arg(QString::number(FRead), QString::number(expected), QString::number(FLastRecord))));
    }

    QString FPath;
    GDALDatasetUniquePtr FDataset;
    OGRLayer *FLayer = nullptr;
    bool FResultSet = false; // FLayer is a query's result, owned by FDataset until released
    QVector<TVectorField> FFields;
    std::vector<OGRFieldType> FOgrTypes;
    bool FHasCrs = false;
    int FSourceEpsg = 0;
    std::unique_ptr<OGRCoordinateTransformation> FTransform;
    // For a shapefile: what its files state, to tell damage from a whole record.
    std::unique_ptr<TShapefileRaw> FRaw;
    bool FRawValues = false; // the .dbf's fields are the layer's: their texts can be checked
    bool FWithoutPrj = false; // a shapefile without .prj, read as RD New
    qint64 FRead = 0;       // features handed out since the start
    qint64 FLastRecord = 0; // the record of the last of them
    int FKeyField = -1;
    bool FKeyDamaged = false; // the last record's key is not whole: it names nothing
    QVector<int> FChecked;
    bool FKeepUnreadable = false;
    bool FKeepDamagedValues = false;
    // Where the layer's points may lie; not Valid when it cannot be told.
    TCoordinateArea FArea;
};

} // namespace

std::unique_ptr<IVectorReader> OpenOgrVector(const QString &path, const TVectorOpenOptions &options)
{
    EnsureGdal();
    return std::make_unique<TOgrReader>(path, options);
}

void CheckVectorReadable(const QString &path)
{
    TVectorOpenOptions options;
    options.TargetEpsg = 0;
    const std::unique_ptr<IVectorReader> reader = OpenOgrVector(path, options);
    // A damaged record is named by the key the program's maps have, where the file has one.
    for (const char *key : {"ELMID", "ID", "VLAKNR"})
        if (reader->FieldIndex(QString::fromLatin1(key)) >= 0) {
            reader->SetKeyField(reader->FieldIndex(QString::fromLatin1(key)));
            break;
        }
    TVectorFeature feature;
    while (reader->Next(feature)) {
    }
}

QStringList OgrVectorLayerNames(const QString &path)
{
    EnsureGdal();
    TGdalErrors errors;
    const GDALDatasetUniquePtr dataset = OpenReadOnly(path, errors);
    QStringList names;
    for (int i = 0; i < dataset->GetLayerCount(); ++i)
        names << QString::fromUtf8(dataset->GetLayer(i)->GetName());
    return names;
}
