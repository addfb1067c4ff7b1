// Reading shapefiles, KML and GeoPackages through GDAL/OGR (see OgrVectorFile.h).
#include "OgrVectorFile.h"

#include "GdalSupport.h"
#include "KorvalenError.h"
#include "ShapefileIndex.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
// also those it does not register as layers.
GDALDatasetUniquePtr OpenReadOnly(const QString &path, const TGdalErrors &errors)
{
    const QByteArray name = QFile::encodeName(path);
    const char *const gpkgOptions[] = {"LIST_ALL_TABLES=YES", nullptr};
    GDALDriver *driver = GDALDriver::FromHandle(GDALIdentifyDriver(name.constData(), nullptr));
    const bool gpkg = driver && QString::fromLatin1(driver->GetDescription()) == QLatin1String("GPKG");
    GDALDatasetUniquePtr dataset(GDALDataset::Open(name.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                   gpkg ? gpkgOptions : nullptr, nullptr));
    if (!dataset)
        throw EKorvalenError(QStringLiteral("Het GIS-bestand '%1' kan niet worden geopend%2")
                                 .arg(QDir::toNativeSeparators(path), errors.Suffix()));
    return dataset;
}

// A value's text from the file as the user can read it: its bytes as Latin-1 (a .dbf holds no
// other numbers or dates), control characters and NUL shown as the replacement character.
QString ValueText(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes);
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(QChar::ReplacementCharacter);
    return text;
}

// A .dbf text with its padding (spaces, and the NULs some writers pad with) taken off.
QByteArray Unpadded(const QByteArray &text)
{
    int from = 0, to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\0'))
        ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\0'))
        --to;
    return text.mid(from, to - from);
}

// Whether a .dbf text of a field GDAL reads without a word when it reads it in part is whole:
// a large integer (GDAL takes its first digits) or a date (GDAL takes "2023O609" for day 23 of
// month 20 of year 0). Empty texts, a number of asterisks and a date of zeros are no value.
bool WholeDbfValue(OGRFieldType type, const QByteArray &stored)
{
    const QByteArray text = Unpadded(stored);
    if (text.isEmpty())
        return true;
    const auto digits = [&text](int from, int to) {
        for (int i = from; i < to; ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        return to > from;
    };
    if (type == OFTInteger64) {
        if (text[0] == '*')
            return text.count('*') == text.size();
        return digits(text[0] == '-' || text[0] == '+' ? 1 : 0, text.size());
    }
    if (text.count('0') == text.size())
        return true;
    QDate date;
    if (text.size() == 8 && digits(0, 8))
        date = QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    else if (text.size() == 10 && digits(0, 4) && digits(5, 7) && digits(8, 10) && text[4] == text[7]
             && (text[4] == '-' || text[4] == '/'))
        date = QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    return date.isValid();
}

// A point of the geometry outside the area, when it has one.
bool PointOutside(const OGRGeometry &geometry, const TCoordinateArea &area, double &x, double &y)
{
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (type == wkbPoint) {
        const OGRPoint *point = geometry.toPoint();
        x = point->getX();
        y = point->getY();
        return !area.Contains(x, y);
    }
    if (OGR_GT_IsCurve(type)) {
        std::unique_ptr<OGRPointIterator, void (*)(OGRPointIterator *)> points(geometry.toCurve()->getPointIterator(),
                                                                              OGRPointIterator::destroy);
        OGRPoint point;
        while (points && points->getNextPoint(&point))
            if (!area.Contains(point.getX(), point.getY())) {
                x = point.getX();
                y = point.getY();
                return true;
            }
        return false;
    }
    if (OGR_GT_IsSubClassOf(type, wkbCurvePolygon)) {
        const OGRCurvePolygon *polygon = geometry.toCurvePolygon();
        for (const OGRCurve *ring : *polygon)
            if (PointOutside(*ring, area, x, y))
                return true;
        return false;
    }
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry *part : *geometry.toGeometryCollection())
            if (PointOutside(*part, area, x, y))
                return true;
        return false;
    }
    // Any other kind: the corner of its box that lies outside.
    OGREnvelope box;
    geometry.getEnvelope(&box);
    x = area.Contains(box.MinX, box.MinY) ? box.MaxX : box.MinX;
    y = area.Contains(box.MinX, box.MinY) ? box.MaxY : box.MinY;
    return !area.Contains(box.MinX, box.MinY) || !area.Contains(box.MaxX, box.MaxY);
}

QString Coordinate(double v)
{
    return QString::number(v, 'g', 10);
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
            FIndex = std::make_unique<TShapefileIndex>(path);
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
        if (FIndex && (!FIndex->Valid() || QString::fromLatin1(FDataset->GetDriver()->GetDescription())
                                               != QLatin1String("ESRI Shapefile")))
            FIndex.reset();
        OGRFeatureDefn *defn = FLayer->GetLayerDefn();
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            OGRFieldDefn *f = defn->GetFieldDefn(i);
            FOgrTypes.push_back(f->GetType());
            FFields.push_back({QString::fromUtf8(f->GetNameRef()), FieldTypeOf(f->GetType()), f->GetWidth(),
                               f->GetPrecision()});
        }
        const OGRSpatialReference *srs = FLayer->GetSpatialRef();
        if (srs && IsUndefinedCrs(*srs))
            srs = nullptr;
        FHasCrs = srs != nullptr;
        if (srs) {
            FSourceEpsg = EpsgCodeOf(*srs);
            if (options.TargetEpsg != 0)
                FTransform = TransformationTo(*srs, options.TargetEpsg);
        }
        if (options.CheckArea && FLayer->GetGeomType() != wkbNone)
            FArea = AreaOfUse(srs);
        // GDAL reads a large integer or a date as far as it goes without a word: those the .dbf's
        // own texts are held against, field by field as GDAL reads them.
        if (FIndex && FIndex->DbfFieldCount() == FFields.size())
            for (int i = 0; i < FFields.size(); ++i)
                if (FOgrTypes[size_t(i)] == OFTInteger64 || FOgrTypes[size_t(i)] == OFTDate)
                    FDbfChecked.push_back(i);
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
        out.Record = FIndex ? feature->GetFID() + 1 : FRead;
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
        CheckValues(out, errors, feature->GetFID());
        OGRGeometry *geometry = feature->GetGeometryRef();
        bool misplaced = false;
        QString fault = FIndex ? FIndex->RecordFault(int(feature->GetFID()), &misplaced) : QString();
        if (fault.isEmpty() && errors.Failed()) {
            // With a geometry read, what failed was the record's attributes.
            if (geometry)
                Damaged(out, QStringLiteral("record %1%2 kan niet worden gelezen (%3)"), errors.LastMessage());
            fault = errors.LastMessage();
        }
        if (fault.isEmpty() && !geometry && FIndex && !FIndex->IsNullShape(int(feature->GetFID())))
            fault = QStringLiteral("er is geen vorm uit te lezen");
        if (fault.isEmpty() && geometry)
            fault = OutsideArea(*geometry);
        if (!fault.isEmpty()) {
            if (!FKeepUnreadable && !(misplaced && FKeepMisplaced))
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
    void SetKeepUnreadableGeometry(bool keep) override { FKeepUnreadable = keep; }
    void SetKeepMisplacedRecords(bool keep) override { FKeepMisplaced = keep; }
    void SetKeepDamagedValues(bool keep) override { FKeepDamagedValues = keep; }

    QString DamagedValueMessage(const TVectorFeature &feature, int field) const override
    {
        QString expected;
        switch (FFields.value(field).Type) {
        case TVectorFieldType::Integer:
        case TVectorFieldType::Integer64:
            expected = QStringLiteral("geen geheel getal");
            break;
        case TVectorFieldType::Date:
        case TVectorFieldType::DateTime:
            expected = QStringLiteral("geen datum");
            break;
        default:
            expected = QStringLiteral("geen getal");
            break;
        }
        return QStringLiteral("Het GIS-bestand '%1' is beschadigd: de tekst '%2' in veld '%3' van record %4%5 is %6.")
            .arg(QDir::toNativeSeparators(FPath), feature.DamagedValues.value(field), FFields.value(field).Name,
                 QString::number(feature.Record), KeyText(feature), expected);
    }

private:
    // The field GDAL names in a warning ("<layer>.<field>"), -1 for none of this layer's.
    int WarnedField(const QString &named) const
    {
        int found = -1;
        for (int i = 0; i < FFields.size(); ++i)
            if (named.endsWith(QLatin1Char('.') + FFields[i].Name)
                && (found < 0 || FFields[i].Name.size() > FFields[found].Name.size()))
                found = i;
        return found;
    }

    // The values of the record that did not read whole: those GDAL warned about while it read the
    // record ("Value '1x' of field kaart.ELMID parsed incompletely to integer 1."), and those of
    // the fields it reads without a word, held against the .dbf. They become null, so that no
    // reader takes what GDAL made of them (another polygon's key, a smaller cover); unless they
    // are kept, the record is refused.
    void CheckValues(TVectorFeature &out, const TGdalErrors &errors, GIntBig fid)
    {
        static const QRegularExpression partly(QStringLiteral("^Value '(.*)' of field (.*) parsed (?:incompletely )?to "),
                                               QRegularExpression::DotMatchesEverythingOption);
        for (const QByteArray &warning : errors.Warnings()) {
            const QRegularExpressionMatch match = partly.match(QString::fromLatin1(warning));
            const int field = match.hasMatch() ? WarnedField(match.captured(2)) : -1;
            if (field >= 0 && !out.DamagedValues.contains(field))
                out.DamagedValues.insert(field, ValueText(match.captured(1).toLatin1()));
        }
        if (!FDbfChecked.empty()) {
            const QList<QByteArray> texts = FIndex->DbfTexts(int(fid));
            for (int field : FDbfChecked)
                if (field < texts.size() && !out.DamagedValues.contains(field)
                    && !WholeDbfValue(FOgrTypes[size_t(field)], texts[field]))
                    out.DamagedValues.insert(field, ValueText(Unpadded(texts[field])));
        }
        for (auto it = out.DamagedValues.cbegin(); it != out.DamagedValues.cend(); ++it)
            out.Attributes[it.key()] = QVariant();
        if (!out.DamagedValues.isEmpty() && !FKeepDamagedValues)
            throw EKorvalenError(DamagedValueMessage(out, out.DamagedValues.firstKey()));
    }

    // Why the geometry is no place on the map: a point far outside its coordinate system's area.
    QString OutsideArea(const OGRGeometry &geometry) const
    {
        if (!FArea.Valid || geometry.IsEmpty())
            return QString();
        OGREnvelope box;
        geometry.getEnvelope(&box);
        if (FArea.Contains(box.MinX, box.MinY) && FArea.Contains(box.MaxX, box.MaxY))
            return QString();
        double x = 0, y = 0;
        PointOutside(geometry, FArea, x, y);
        return QStringLiteral("de vorm heeft een punt ver buiten het gebied van %1 (x = %2, y = %3; verwacht x van %4 "
                              "tot %5 en y van %6 tot %7)")
            .arg(FArea.Name.isEmpty() ? QStringLiteral("het coördinatenstelsel") : FArea.Name, Coordinate(x),
                 Coordinate(y))
            .arg(FArea.XMin, 0, 'f', 0)
            .arg(FArea.XMax, 0, 'f', 0)
            .arg(FArea.YMin, 0, 'f', 0)
            .arg(FArea.YMax, 0, 'f', 0);
    }

    // " (ELMID 12)" for a record whose key field is set and has a value.
    QString KeyText(const TVectorFeature &feature) const
    {
        if (FKeyField < 0 || FKeyField >= FFields.size())
            return QString();
        const QVariant &key = feature.Attributes.value(FKeyField);
        if (key.isNull())
            return QString();
        return QStringLiteral(" (%1 %2)").arg(FFields[FKeyField].Name, key.toString());
    }

    // what: the damage with %1 the record, %2 its key text and %3 the reason.
    [[noreturn]] void Damaged(const TVectorFeature &feature, const QString &what, const QString &why) const
    {
        throw EKorvalenError(QStringLiteral("Het GIS-bestand '%1' is beschadigd: %2.")
                                 .arg(QDir::toNativeSeparators(FPath),
                                      what.arg(QString::number(feature.Record), KeyText(feature), why)));
    }

    // The layer ended: at its end, or because what came next could not be read.
    void CheckEnd(const TGdalErrors &errors)
    {
        if (errors.Failed())
            throw EKorvalenError(QStringLiteral("Het GIS-bestand '%1' is beschadigd: na record %2 kan niet verder worden "
                                                "gelezen (%3).")
                                     .arg(QDir::toNativeSeparators(FPath), QString::number(FLastRecord),
                                          errors.LastMessage()));
        // Records marked deleted in the .dbf are not handed out.
        const qint64 expected = FIndex ? FIndex->RecordCount() - FIndex->DeletedRecords() : 0;
        if (FRead < expected)
            throw EKorvalenError(QStringLiteral("Het GIS-bestand '%1' is beschadigd: er zijn %2 van de %3 records "
                                                "gelezen; na record %4 kan niet verder worden gelezen.")
                                     .arg(QDir::toNativeSeparators(FPath), QString::number(FRead),
                                          QString::number(expected), QString::number(FLastRecord)));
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
    // For a shapefile: what its files state, to tell the end of the layer from damage.
    std::unique_ptr<TShapefileIndex> FIndex;
    qint64 FRead = 0;       // features handed out since the start
    qint64 FLastRecord = 0; // the record of the last of them
    int FKeyField = -1;
    bool FKeepUnreadable = false;
    bool FKeepMisplaced = false;
    bool FKeepDamagedValues = false;
    // Where the layer's points may lie; not Valid when it cannot be told.
    TCoordinateArea FArea;
    // The fields whose values are held against the .dbf's own texts.
    std::vector<int> FDbfChecked;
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
