// The program's own in-memory layers are filled whole or not at all, and their fields are made
// wide enough for what they will hold.

#include "KorvalenError.h"
#include "MapsFixture.h"
#include "MemoryLayer.h"

#include <qgsgeometry.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

TEST(MemoryLayer, AFillThatLosesAFeatureFailsAndLeavesTheLayerEmpty)
{
    TMapsFixture maps;
    // The CODE field holds at most four characters, so any longer code cannot be stored in it.
    QgsVectorLayer layer(QStringLiteral("Point?crs=EPSG:28992&field=CODE:string(4)"), QStringLiteral("Punten"),
                         QStringLiteral("memory"));
    ASSERT_TRUE(layer.isValid());
    QgsFeatureList features;
    // The codes are 1, 4, 9 and 1 characters long, so only the third is longer than the field
    // allows.
    for (const char *code : {"A", "B$Jf", "B$Jf+B$Jh", "C"}) {
        QgsFeature f(layer.fields());
        f.setGeometry(QgsGeometry::fromPointXY(QgsPointXY(1, 2)));
        f.setAttribute(0, QString::fromLatin1(code));
        features << f;
    }
    try {
        FillLayerWhole(layer, features);
        FAIL() << "the third feature does not fit";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("De kaartlaag 'Punten' kon niet worden gevuld: 2 van de 4 "
                                                          "objecten")))
            << e.Message().toStdString();
    }
    // The failed fill leaves nothing behind, not even the features that fitted.
    EXPECT_EQ(layer.featureCount(), 0);

    // As wide as the longest text, everything goes in.
    QgsVectorLayer wide(QStringLiteral("Point?crs=EPSG:28992&field=CODE:string(%1)")
                            .arg(TextFieldWidth({QStringLiteral("A"), QStringLiteral("B$Jf+B$Jh")}, 4)),
                        QStringLiteral("Punten"), QStringLiteral("memory"));
    // TextFieldWidth gives the longest text's length, 9 here, or the minimum 4 when that is
    // larger.
    FillLayerWhole(wide, features);
    EXPECT_EQ(wide.featureCount(), 4);
    // The layer already holds four features, so a second fill is refused.
    EXPECT_THROW(FillLayerWhole(wide, features), EKorvalenError) << "only an empty layer is filled";
}

TEST(MemoryLayer, FieldWidths)
{
    EXPECT_EQ(TextFieldWidth({}, 30), 30);
    // Seven four-character codes joined by six plus signs make 34 characters, which is above the
    // minimum of 30.
    EXPECT_EQ(TextFieldWidth({QStringLiteral("B$Jf+B$Jh+B$La+B$Lb+B$Lc+B$Le+B$Lg")}, 30), 34);
    // Widths count the characters of the printed bounds, minus sign included: -2147483648 needs 11
    // and 10000000 needs 8, with the minimum as a floor.
    const struct
    {
        qlonglong smallest, largest;
        int minimum, width;
    } cases[] = {
        {0, 100, 3, 3},   {0, 1000, 3, 4},    {-5, 9, 1, 2},
        {-2147483647LL - 1, 2147483647, 7, 11}, {0, 9999999, 7, 7}, {0, 10000000, 7, 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IntegerFieldWidth(c.smallest, c.largest, c.minimum), c.width) << c.smallest << " " << c.largest;
}
