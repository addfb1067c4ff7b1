#pragma once
// Map sources written by the tests themselves: shapefiles through the map module's vector
// writer, mapping packages through ZorvPackageBuilder, and a reference database that knows the
// packages' species and cover codes.

#include "MapsFixture.h"
#include "ZorvPackageBuilder.h"
#include "../app/VegtableFixture.h"

#include "KorvalenMaps.h"

#include <QVariant>

namespace MapSourcesFixture {

// A square of side metres in RD New as WKT (for the packages), its lower left corner at (x, y).
inline QString Square(double x, double y, double side)
{
    return QStringLiteral("POLYGON((%1 %2,%3 %2,%3 %4,%1 %4,%1 %2))")
        .arg(x, 0, 'f', 3)
        .arg(y, 0, 'f', 3)
        .arg(x + side, 0, 'f', 3)
        .arg(y + side, 0, 'f', 3);
}

// A polygon shapefile in RD New with one square per row (attributes in field order).
inline void WriteShapefile(const QString &path, const QVector<TVectorField> &fields,
                           const std::vector<QVariantList> &rows, int epsg = RdNewEpsg)
{
    TVectorWriterSetup setup;
    setup.Path = path;
    setup.Fields = fields;
    setup.SourceEpsg = epsg;
    auto writer = KorvalenMaps().CreateVector(setup);
    for (size_t i = 0; i < rows.size(); ++i) {
        TVectorFeature feature;
        feature.Attributes = rows[i];
        feature.Wkb = MapsFixture::SquareWkb(150000 + 100.0 * double(i), 450000, 50);
        writer->Add(feature);
    }
    writer->Commit();
}

inline TVectorField Field(const char *name, TVectorFieldType type, int width = 0, int precision = 0)
{
    return TVectorField{QString::fromUtf8(name), type, width, precision};
}

// The species list of VegtableFixture plus the packages' codes: CALVUL and ERITET are known
// species, "Calluna Vulgaris" a second code of the same species in another case; covers r, 1,
// 2a, 3 and 5.
inline QString ReferenceInserts()
{
    return VegtableFixture::SpeciesInserts()
           + QStringLiteral(
               "INSERT INTO soortcodes VALUES ('CALVUL', 'Calluna vulgaris', 'Struikhei', 1001);"
               "INSERT INTO soortcodes VALUES ('CALVU2', 'Calluna Vulgaris', 'Struikhei', 1001);"
               "INSERT INTO soortcodes VALUES ('ERITET', 'Erica tetralix', 'Gewone dophei', 1002);"
               "INSERT INTO soortcodes VALUES ('MOLCAE', 'Molinia caerulea', 'Pijpenstrootje', 1006);"
               "INSERT INTO covercodes VALUES ('r', 1);"
               "INSERT INTO covercodes VALUES ('1', 2);"
               "INSERT INTO covercodes VALUES ('2a', 8);"
               "INSERT INTO covercodes VALUES ('3', 38);"
               "INSERT INTO covercodes VALUES ('5', 88);");
}

class TMapProject : public ProjectFixture::TProject
{
public:
    TMapProject() : TProject(TEcoSystem::esTerrestrisch, ReferenceInserts()) {}
    QString PathOf(const QString &name) const { return Dir.filePath(name); }
    TMapsFixture Maps;
};

} // namespace MapSourcesFixture
