#include "KmlPlacemarkReader.h"

#include "KmlCoordinates.h"
#include "XmlPartCheck.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool Is(const std::string &name, const char *what) { return name == what; }

bool Is(const char *name, const char *what) { return std::strcmp(name, what) == 0; }

// Elements that hold the vertices of a placemark's geometry in their coordinates.
bool HoldsCoordinates(const std::string &name)
{
    return Is(name, "LinearRing") || Is(name, "LineString") || Is(name, "Point");
}

// Geometries of KML that hold no coordinates of a ring, line or point of their own.
bool OtherGeometry(const std::string &name)
{
    return Is(name, "Model") || Is(name, "gx:Track") || Is(name, "gx:MultiTrack") || Is(name, "Track")
           || Is(name, "MultiTrack");
}

class TPlacemarkReader : public IXmlPartReader
{
public:
    explicit TPlacemarkReader(const std::function<void(const TKmlPlacemark &)> &placemark)
        : FEmit(placemark)
    {
    }

    bool Opened(const std::string &parent, const std::string &name, const char **) override
    {
        ++FDepth;
        if (FPlacemark == 0) {
            if (Is(name, "Placemark")) {
                FPlacemark = FDepth;
                FCurrent = TKmlPlacemark();
                FDigest = TShapeDigest(TRingOrder::AsWritten);
                FColour = KmlDefaultFill;
                FFilled = true;
            }
            return false;
        }
        if (Is(name, "Polygon") || Is(name, "LineString") || Is(name, "Point")) {
            FCurrent.HasGeometry = true;
            FDigest.Part(Is(name, "Polygon"));
        } else if (Is(name, "LinearRing")) {
            FCurrent.HasGeometry = true;
            // A ring on its own is a line; in a polygon it is one of the polygon's rings.
            if (!Is(parent, "outerBoundaryIs") && !Is(parent, "innerBoundaryIs"))
                FDigest.Part(false);
        } else if (Is(name, "MultiGeometry") || (FDepth == FPlacemark + 1 && OtherGeometry(name))) {
            FCurrent.HasGeometry = true;
        } else if (Is(name, "coordinates") && HoldsCoordinates(parent)) {
            FCoordinates = FDepth;
            FDigest.Ring();
            FTupleSize = 0;
            return true;
        } else if (Is(name, "PolyStyle")) {
            FPolyStyle = FDepth;
        } else if (FPolyStyle != 0 && FDepth == FPolyStyle + 1 && (Is(name, "color") || Is(name, "fill"))) {
            FText.clear();
            FTextDepth = FDepth;
            return true;
        }
        return false;
    }

    void Text(const char *data, int size) override
    {
        if (FCoordinates == 0) {
            FText.append(data, size_t(size));
            return;
        }
        for (const char *end = data + size; data < end; ++data) {
            const char c = *data;
            if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
                if (FTupleSize > 0)
                    EndTuple();
            } else if (FTupleSize < TupleMost) {
                FTuple[FTupleSize++] = c;
            } else {
                FTupleSize = TupleMost + 1; // too long for a pair of degrees: kept as far as it went
            }
        }
    }

    void Closed(const char *name) override
    {
        if (FDepth == FCoordinates) {
            if (FTupleSize > 0)
                EndTuple();
            FDigest.EndRing();
            FCoordinates = 0;
        } else if (FDepth == FTextDepth) {
            const QByteArray text = QByteArray::fromStdString(FText).trimmed();
            if (Is(name, "color"))
                FColour = text.toLower();
            else
                FFilled = text != "0" && text != "false";
            FTextDepth = 0;
        }
        if (FDepth == FPolyStyle)
            FPolyStyle = 0;
        if (FDepth == FPlacemark) {
            FCurrent.Shape = FDigest.Shape();
            FCurrent.Fill = FFilled ? FColour : QByteArray();
            FEmit(FCurrent);
            FPlacemark = 0;
        }
        --FDepth;
    }

private:
    // A coordinate: "longitude,latitude" as the program writes it; anything else still counts as a
    // vertex, one that matches none written.
    void EndTuple()
    {
        const int size = std::min(FTupleSize, TupleMost);
        const char *comma = static_cast<const char *>(std::memchr(FTuple, ',', size_t(size)));
        qint64 longitude = 0, latitude = 0;
        if (FTupleSize <= TupleMost && comma && ReadKmlDegrees(FTuple, comma, longitude)
            && ReadKmlDegrees(comma + 1, FTuple + size, latitude)) {
            FDigest.Vertex(quint64(longitude), quint64(latitude));
        } else {
            if (FCurrent.BadCoordinate.isEmpty())
                FCurrent.BadCoordinate = QString::fromUtf8(FTuple, size) + (FTupleSize > TupleMost ? QStringLiteral("...") : QString());
            // No pair of whole numbers is all ones in both.
            FDigest.Vertex(~0ULL, ~0ULL);
        }
        FTupleSize = 0;
    }

    // The longest coordinate read whole; the program's own are at most 30 characters.
    static constexpr int TupleMost = 64;

    std::function<void(const TKmlPlacemark &)> FEmit;
    int FDepth = 0;
    int FPlacemark = 0;   // the depth of the placemark being read; 0: none
    int FCoordinates = 0; // of the coordinates being read
    int FPolyStyle = 0;
    int FTextDepth = 0; // of the PolyStyle's colour or fill being read
    TKmlPlacemark FCurrent;
    TShapeDigest FDigest{TRingOrder::AsWritten};
    QByteArray FColour;
    bool FFilled = true;
    std::string FText;
    char FTuple[TupleMost];
    int FTupleSize = 0;
};

} // namespace

QString ReadKmlPlacemarks(QIODevice &device, const std::function<void(const TKmlPlacemark &)> &placemark)
{
    TPlacemarkReader reader(placemark);
    TXmlPartCheck check(&reader);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = device.read(block.data(), block.size());
        if (got < 0)
            return QStringLiteral("het kan niet worden gelezen: %1").arg(device.errorString());
        if (got == 0)
            break;
        check.Feed(block.constData(), size_t(got));
    }
    return check.Finish();
}
