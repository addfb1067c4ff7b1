#pragma once
// Result maps as the QVX-tool export writes them (its field table: ID, the four type texts, one
// number of width 8 with 2 decimals per terrestrial site factor, -9999 for none, the remark
// fields, the dates and PH_IDX), written by the test; and the plain walk over every whole
// metre of the common extent, which the candidate-cell scan must match.

#include "ComparisonMap.h"
#include "DifferenceScan.h"
#include "KorvalenConstantsAndTypes.h"
#include "KorvalenMaps.h"
#include "MapsFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QPointF>
#include <QString>
#include <QVector>

#include <array>
#include <vector>

namespace QvxFixture {

const QStringList FactorFields = {"ph", "trof", "gvg", "glg", "zout", "kwel"};

using TRing = QVector<QPointF>;

struct TQvxPolygon
{
    // Rings of one polygon, the outer ring first; or empty to use the square below.
    QVector<TRing> Rings;
    double X = 0, Y = 0, Size = 100;
    QString LocType = QStringLiteral("A");
    QString LocTypeName = QStringLiteral("Type A");
    QString LanType = QStringLiteral("N1");
    QString LanTypeName = QStringLiteral("Nationaal 1");
    std::array<double, 6> Values{{MissingValue, MissingValue, MissingValue, MissingValue, MissingValue, MissingValue}};
    int NoNumberFactor = -1; // this factor's field is left empty
};

inline TQvxPolygon Square(double x, double y, double size, std::array<double, 6> values,
                          const QString &locType = QStringLiteral("A"))
{
    TQvxPolygon p;
    p.X = x;
    p.Y = y;
    p.Size = size;
    p.Values = values;
    p.LocType = locType;
    p.LocTypeName = QStringLiteral("Type ") + locType;
    return p;
}

// One value for pH, the other factors without.
inline std::array<double, 6> PhOnly(double ph)
{
    return {{ph, MissingValue, MissingValue, MissingValue, MissingValue, MissingValue}};
}

inline QByteArray PolygonWkb(const QVector<TRing> &rings)
{
    QByteArray wkb;
    auto put32 = [&wkb](quint32 v) { wkb.append(reinterpret_cast<const char *>(&v), 4); };
    auto putD = [&wkb](double v) { wkb.append(reinterpret_cast<const char *>(&v), 8); };
    wkb.append(char(1));
    put32(3);
    put32(quint32(rings.size()));
    for (const TRing &ring : rings) {
        const bool closed = ring.first() == ring.last();
        put32(quint32(ring.size() + (closed ? 0 : 1)));
        for (const QPointF &p : ring) {
            putD(p.x());
            putD(p.y());
        }
        if (!closed) {
            putD(ring.first().x());
            putD(ring.first().y());
        }
    }
    return wkb;
}

inline void WriteQvx(const QString &path, const std::vector<TQvxPolygon> &polygons)
{
    TVectorWriterSetup setup;
    setup.Path = path;
    setup.Fields << TVectorField{"ID", TVectorFieldType::Integer, 7, 0}
                << TVectorField{"LOCTYPE", TVectorFieldType::String, 50, 0}
                << TVectorField{"LOCTYPENAM", TVectorFieldType::String, 254, 0}
                << TVectorField{"LANTYPE", TVectorFieldType::String, 50, 0}
                << TVectorField{"LANTYPENAM", TVectorFieldType::String, 254, 0};
    for (const QString &f : FactorFields)
        setup.Fields << TVectorField{f, TVectorFieldType::Real, 8, 2};
    for (const QString &f : FactorFields)
        setup.Fields << TVectorField{f + QStringLiteral("opm"), TVectorFieldType::String, 100, 0};
    setup.Fields << TVectorField{"imm_id", TVectorFieldType::String, 40, 0}
                << TVectorField{"BEGINDT", TVectorFieldType::Date, 8, 0}
                << TVectorField{"EINDDT", TVectorFieldType::Date, 8, 0}
                << TVectorField{"PH_IDX", TVectorFieldType::Integer, 1, 0};
    auto writer = KorvalenMaps().CreateVector(setup);
    int id = 1;
    for (const TQvxPolygon &p : polygons) {
        TVectorFeature f;
        f.Attributes << id++ << p.LocType << p.LocTypeName << p.LanType << p.LanTypeName;
        for (int i = 0; i < 6; ++i)
            f.Attributes << (i == p.NoNumberFactor ? QVariant() : QVariant(p.Values[size_t(i)]));
        for (int i = 0; i < 6; ++i)
            f.Attributes << QString();
        f.Attributes << QString() << QDate(2021, 6, 1) << QDate(2021, 6, 1) << 1;
        f.Wkb = p.Rings.isEmpty() ? MapsFixture::SquareWkb(p.X, p.Y, p.Size) : PolygonWkb(p.Rings);
        writer->Add(f);
    }
    writer->Commit();
}

// The plain scan: every whole metre of the widened common extent in turn (with the
// event loop run at each when pumpEvents), the candidate cells where both coordinates are
// multiples of G, each looked up point by point in the first map and, when that has a value,
// in the second.
inline std::vector<TDifferenceCell> LiteralDifferenceScan(const TComparisonMap &left, const TComparisonMap &right,
                                                          int g, bool pumpEvents)
{
    const TScanBounds b = ScanBounds(CommonExtent(left.Extent(), right.Extent()), g);
    std::vector<TDifferenceCell> cells;
    for (qint64 x = b.XStart; x <= b.XEnd; ++x)
        for (qint64 y = b.YStart; y <= b.YEnd; ++y) {
            if (pumpEvents)
                QCoreApplication::processEvents();
            if (x % g != 0 || y % g != 0)
                continue;
            int l = -1, r = -1;
            if (!left.GetPointValues(x + g / 2.0, y + g / 2.0, l))
                continue;
            if (!right.GetPointValues(x + g / 2.0, y + g / 2.0, r))
                continue;
            cells.push_back({int32_t(x), int32_t(y), l, r});
        }
    return cells;
}

} // namespace QvxFixture
