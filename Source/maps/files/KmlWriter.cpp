#include "KmlWriter.h"

#include "GdalSupport.h"
#include "KmlCoordinates.h"
#include "KmlPlacemarkReader.h"
#include "SafeSave.h"
#include "VectorReadBack.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <ogr_featurestyle.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

namespace {

// The text gathered before it goes to the file in one write.
constexpr int WriteBlock = 1 << 20;

// Text as XML character data or attribute value, in UTF-8. Characters XML 1.0 cannot hold at all
// (control characters other than tab and line breaks) would make the whole file unreadable: they
// become spaces.
void AppendXml(QByteArray &out, const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            clean += QLatin1Char(' ');
        else if (u == '&')
            clean += QLatin1String("&amp;");
        else if (u == '<')
            clean += QLatin1String("&lt;");
        else if (u == '>')
            clean += QLatin1String("&gt;");
        else if (u == '"')
            clean += QLatin1String("&quot;");
        else
            clean += c;
    }
    out += clean.toUtf8();
}

// A name as an XML id (the schema's, which every feature's data points at).
QByteArray XmlId(const QString &name)
{
    QByteArray id;
    for (const QChar c : name)
        id += (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.')))
                  ? char(c.unicode())
                  : '_';
    if (id.isEmpty() || !std::isalpha(static_cast<unsigned char>(id.at(0))))
        id.prepend('_');
    return id;
}

const char *KmlType(TVectorFieldType type)
{
    switch (type) {
    case TVectorFieldType::Integer:
        return "int";
    case TVectorFieldType::Real:
        return "double";
    default:
        // A 64-bit integer does not fit KML's int: kept whole as text, as GDAL's KML driver does.
        return "string";
    }
}

// A value as KML text; false for no value.
bool AppendValue(QByteArray &out, TVectorFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (type) {
    case TVectorFieldType::Integer:
    case TVectorFieldType::Integer64:
        out += QByteArray::number(value.toLongLong());
        return true;
    case TVectorFieldType::Real: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return false;
        // The shortest text that reads back as the same number.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, d).ptr;
        out.append(text, int(end - text));
        return true;
    }
    case TVectorFieldType::Date:
        AppendXml(out, value.toDate().toString(QStringLiteral("yyyy/MM/dd")));
        return true;
    case TVectorFieldType::DateTime:
        AppendXml(out, value.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
        return true;
    default:
        AppendXml(out, value.toString());
        return true;
    }
}

// An OGR colour "#rrggbb[aa]" as KML's "aabbggrr"; alpha 0 when there is none.
QByteArray KmlColour(const char *ogrColour, int &alpha)
{
    int r = 0, g = 0, b = 0;
    alpha = 0;
    if (!ogrColour || !OGRStyleTool::GetRGBFromString(ogrColour, r, g, b, alpha))
        alpha = 0;
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", alpha & 0xff, b & 0xff, g & 0xff, r & 0xff);
    return QByteArray(text, 8);
}

// A feature's look in KML: its style element, and how that fills it (see KmlDefaultFill).
struct TKmlStyle
{
    QByteArray Text; // empty: none, KML's own look
    QByteArray Fill = KmlDefaultFill;
};

// A feature's OGR style string ("BRUSH(fc:#rrggbbaa);PEN(c:#rrggbbaa,w:1px)") as a KML style: the
// brush fills the polygon, the pen draws its outline; a transparent brush or pen is none.
TKmlStyle KmlStyle(const QString &ogrStyle)
{
    OGRStyleMgr manager;
    if (!manager.InitStyleString(ogrStyle.toUtf8().constData()))
        return TKmlStyle();
    QByteArray line, fill, fillColour;
    int penAlpha = 0, brushAlpha = 0;
    for (int i = 0; i < manager.GetPartCount(); ++i) {
        std::unique_ptr<OGRStyleTool> tool(manager.GetPart(i));
        if (!tool)
            continue;
        GBool isDefault = FALSE;
        if (tool->GetType() == OGRSTCPen && line.isEmpty()) {
            auto *pen = static_cast<OGRStylePen *>(tool.get());
            pen->SetUnit(OGRSTUPixel);
            const QByteArray colour = KmlColour(pen->Color(isDefault), penAlpha);
            const double width = pen->Width(isDefault);
            line = "<LineStyle><color>" + colour + "</color><width>" + QByteArray::number(isDefault ? 1.0 : width)
                   + "</width></LineStyle>";
        } else if (tool->GetType() == OGRSTCBrush && fill.isEmpty()) {
            auto *brush = static_cast<OGRStyleBrush *>(tool.get());
            fillColour = KmlColour(brush->ForeColor(isDefault), brushAlpha);
            fill = "<color>" + fillColour + "</color>";
        }
    }
    if (line.isEmpty() && fill.isEmpty())
        return TKmlStyle();
    QByteArray poly = "<PolyStyle>" + fill;
    if (brushAlpha == 0)
        poly += "<fill>0</fill>";
    if (penAlpha == 0)
        poly += "<outline>0</outline>";
    poly += "</PolyStyle>";
    TKmlStyle style;
    style.Text = "\t<Style>" + line + poly + "</Style>\n";
    style.Fill = brushAlpha == 0 ? QByteArray() : fillColour;
    return style;
}

QString LayerNameOf(const TVectorWriterSetup &setup)
{
    return setup.LayerName.isEmpty() ? QFileInfo(setup.Path).completeBaseName() : setup.LayerName;
}

// A number in a message, as a person reads it: its shortest exact form ("-90.000000001",
// "1.8e+308").
QString Readable(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

class TKmlWriter : public IVectorWriter
{
public:
    TKmlWriter(const TVectorWriterSetup &setup, IReadBackOpener &opener)
        : FSetup(setup),
          FFile(setup.Path),
          FReadBack(setup, opener)
    {
        // The geometries' own system, by its EPSG code or by its definition; without either RD New.
        FToWgs84 = TransformationTo(
            *SpatialReference(setup.SourceEpsg == 0 && setup.SourceWkt.isEmpty() ? RdNewEpsg : setup.SourceEpsg,
                              setup.SourceWkt),
            Wgs84Epsg);
        const QString name = LayerNameOf(setup);
        FSchemaId = XmlId(name);
        FText.reserve(WriteBlock + WriteBlock / 4);
        FText += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                 "<Document id=\"root_doc\">\n";
        if (!setup.Fields.isEmpty()) {
            FText += "<Schema name=\"";
            AppendXml(FText, name);
            FText += "\" id=\"" + FSchemaId + "\">\n";
            for (const TVectorField &field : setup.Fields) {
                FText += "\t<SimpleField name=\"";
                AppendXml(FText, field.Name);
                FText += QByteArray("\" type=\"") + KmlType(field.Type) + "\"></SimpleField>\n";
            }
            FText += "</Schema>\n";
        }
        FText += "<Folder><name>";
        AppendXml(FText, name);
        FText += "</name>\n";
    }

    void Add(const TVectorFeature &in) override
    {
        const qint64 number = FReadBack.Count() + 1;
        FText += "  <Placemark id=\"" + FSchemaId + '.' + QByteArray::number(number) + "\">\n";
        TKmlStyle style;
        if (!in.Style.isEmpty()) {
            auto known = FStyles.constFind(in.Style);
            if (known == FStyles.constEnd())
                known = FStyles.insert(in.Style, KmlStyle(in.Style));
            style = *known;
            FText += style.Text;
        }
        AppendData(in.Attributes);
        const TShape shape = AppendGeometry(in, number);
        FText += "  </Placemark>\n";
        FReadBack.Added(in, shape, style.Fill);
        if (FText.size() >= WriteBlock)
            WritePending();
    }

    void Commit() override
    {
        FText += "</Folder>\n</Document></kml>\n";
        WritePending();
        FFile.Commit([this](const QString &written) { return FReadBack.Check(written); });
        FCommitted = QStringList{QFileInfo(FSetup.Path).absoluteFilePath()};
    }

    QStringList CommittedFiles() const override { return FCommitted; }

private:
    void AppendData(const QVariantList &values)
    {
        QByteArray data;
        for (int i = 0; i < FSetup.Fields.size() && i < values.size(); ++i) {
            const TVectorField &field = FSetup.Fields[i];
            const int start = data.size();
            data += "\t\t<SimpleData name=\"";
            AppendXml(data, field.Name);
            data += "\">";
            if (AppendValue(data, field.Type, values[i]))
                data += "</SimpleData>\n";
            else
                data.truncate(start); // no value: no element, as for a null field
        }
        if (data.isEmpty())
            return;
        FText += "\t<ExtendedData><SchemaData schemaUrl=\"#" + FSchemaId + "\">\n" + data + "\t</SchemaData></ExtendedData>\n";
    }

    // Writes the feature's geometry in degrees and hands back its shape as written; one without
    // points when it has none. number: the feature's, from 1, for a message.
    TShape AppendGeometry(const TVectorFeature &in, qint64 number)
    {
        if (in.Wkb.isEmpty())
            return TShape();
        std::unique_ptr<OGRGeometry> geometry = GeometryFromWkb(in.Wkb, FSetup.Path);
        // KML has straight lines only.
        if (geometry->hasCurveGeometry())
            geometry.reset(geometry->getLinearGeometry());
        if (FSetup.Geometry == TVectorGeometry::MultiPolygon)
            geometry.reset(OGRGeometryFactory::forceToMultiPolygon(geometry.release()));
        // KML's rings are closed by definition; a reader would close an open one itself.
        geometry->closeRings();
        if (FToWgs84 && geometry->transform(FToWgs84.get()) != OGRERR_NONE)
            FFile.Fail(QStringLiteral("%1 kan niet naar WGS84-graden worden omgezet").arg(FReadBack.Names().Named(number, in)));
        if (geometry->IsEmpty())
            return TShape();
        TShapeDigest digest(TRingOrder::AsWritten);
        FFeature = &in;
        FFeatureNumber = number;
        FVertex = 0;
        FText += "      ";
        AppendElement(*geometry, digest);
        FText += '\n';
        return digest.Shape();
    }

    // A geometry as KML's elements, OGR's way: a polygon's rings as the LinearRings of its outer
    // and inner boundaries, a collection as a MultiGeometry.
    void AppendElement(const OGRGeometry &geometry, TShapeDigest &digest)
    {
        if (geometry.IsEmpty())
            return;
        if (const auto *polygon = dynamic_cast<const OGRPolygon *>(&geometry)) {
            digest.Part(true);
            FText += "<Polygon><outerBoundaryIs><LinearRing>";
            AppendCoordinates(*polygon->getExteriorRing(), digest);
            FText += "</LinearRing></outerBoundaryIs>";
            for (int i = 0; i < polygon->getNumInteriorRings(); ++i) {
                FText += "<innerBoundaryIs><LinearRing>";
                AppendCoordinates(*polygon->getInteriorRing(i), digest);
                FText += "</LinearRing></innerBoundaryIs>";
            }
            FText += "</Polygon>";
        } else if (const auto *line = dynamic_cast<const OGRLineString *>(&geometry)) {
            digest.Part(false);
            FText += "<LineString>";
            AppendCoordinates(*line, digest);
            FText += "</LineString>";
        } else if (const auto *point = dynamic_cast<const OGRPoint *>(&geometry)) {
            digest.Part(false);
            FText += "<Point>";
            OGRLineString single;
            single.addPoint(point->getX(), point->getY());
            AppendCoordinates(single, digest);
            FText += "</Point>";
        } else if (const auto *collection = dynamic_cast<const OGRGeometryCollection *>(&geometry)) {
            FText += "<MultiGeometry>";
            for (int i = 0; i < collection->getNumGeometries(); ++i)
                AppendElement(*collection->getGeometryRef(i), digest);
            FText += "</MultiGeometry>";
        } else {
            FFile.Fail(QStringLiteral("de geometrie van %1 (%2) kan niet als KML worden geschreven")
                           .arg(FReadBack.Names().Named(FFeatureNumber, *FFeature),
                                QString::fromUtf8(geometry.getGeometryName())));
        }
    }

    // The vertices of a ring, a line or a point as KML coordinates, each checked to be a place on
    // the earth in WGS84 degrees.
    void AppendCoordinates(const OGRSimpleCurve &line, TShapeDigest &digest)
    {
        const int n = line.getNumPoints();
        const int start = FText.size();
        FText.resize(start + int(sizeof "<coordinates></coordinates>") + n * (2 * KmlDegreesSize + 2));
        char *out = FText.data() + start;
        const auto put = [&out](const char *text) {
            const size_t size = std::strlen(text);
            std::memcpy(out, text, size);
            out += size;
        };
        put("<coordinates>");
        digest.Ring();
        for (int i = 0; i < n; ++i) {
            ++FVertex;
            qint64 longitude = 0, latitude = 0;
            if (!KmlDegrees(line.getX(i), line.getY(i), longitude, latitude))
                Outside(line.getX(i), line.getY(i));
            if (i > 0)
                *out++ = ' ';
            AppendKmlDegrees(out, longitude);
            *out++ = ',';
            AppendKmlDegrees(out, latitude);
            digest.Vertex(quint64(longitude), quint64(latitude));
        }
        digest.EndRing();
        put("</coordinates>");
        FText.truncate(int(out - FText.constData()));
    }

    [[noreturn]] void Outside(double x, double y)
    {
        const bool latitude = !(y >= -90 && y <= 90);
        FFile.Fail(QStringLiteral("%1 kan niet als KML worden geschreven: hoekpunt %2 ligt in WGS84-graden op lengte "
                                  "%3, breedte %4, en een %5")
                       .arg(FReadBack.Names().Named(FFeatureNumber, *FFeature))
                       .arg(FVertex)
                       .arg(Readable(x), Readable(y),
                            latitude ? QStringLiteral("breedte ligt tussen -90 en 90 graden")
                                     : QStringLiteral("lengte tussen -180 en 180 graden")));
    }

    void WritePending()
    {
        FFile.Write(FText);
        FText.truncate(0); // keeps the room reserved
    }

    TVectorWriterSetup FSetup;
    TSafeSave FFile;
    TVectorReadBack FReadBack;
    std::unique_ptr<OGRCoordinateTransformation> FToWgs84;
    QByteArray FSchemaId;
    QByteArray FText; // written to the file in blocks
    QHash<QString, TKmlStyle> FStyles; // OGR style string -> its KML style; a legend has few
    QStringList FCommitted;
    // The feature whose geometry is being written, its number from 1 and the vertex, for a message.
    const TVectorFeature *FFeature = nullptr;
    qint64 FFeatureNumber = 0;
    qint64 FVertex = 0;
};

} // namespace

std::unique_ptr<IVectorWriter> CreateKmlWriter(const TVectorWriterSetup &setup, IReadBackOpener &opener)
{
    EnsureGdal();
    return std::make_unique<TKmlWriter>(setup, opener);
}
