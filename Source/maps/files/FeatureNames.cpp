/*
 * Names the features of a save by number and key, and builds counted lists of them. The key field
 * is the setup's first field; polygon files say "vlak", any other file "object".
 */
#include "FeatureNames.h"

#include "FeatureList.h"

TFeatureNames::TFeatureNames(const TVectorWriterSetup &setup)
    : FKeyField(setup.Fields.isEmpty() ? QString() : setup.Fields.first().Name),
      FPolygons(setup.Geometry == TVectorGeometry::Polygon || setup.Geometry == TVectorGeometry::MultiPolygon)
{
}

QString TFeatureNames::KeyOf(const TVectorFeature &feature) const
{
    // Position 0 of the attributes is taken as the key field's value; without fields every key is
    // empty.
    return FKeyField.isEmpty() ? QString() : feature.Attributes.value(0).toString();
}

QString TFeatureNames::Named(qint64 number, const QString &key) const
{
    QString name = (FPolygons ? QStringLiteral("vlak %1") : QStringLiteral("object %1")).arg(number);
    if (!key.isEmpty())
        name += QStringLiteral(" (%1 %2)").arg(FKeyField, key);
    return name;
}

QString TFeatureNames::Many() const
{
    return FPolygons ? QStringLiteral("vlakken") : QStringLiteral("objecten");
}

QString TFeatureNames::Listed(const QString &pattern, qint64 found, qint64 total, const QStringList &named,
                              const QString &separator) const
{
    // Features found beyond those named are counted behind. For example, found 12 with 10 named
    // adds " en nog 2".
    QString text = pattern.arg(found).arg(total).arg(Many(), named.join(separator));
    if (found > named.size())
        text += QStringLiteral(" en nog %1").arg(found - named.size());
    return text;
}

QString TFeatureNames::WithoutGeometry(const TFeatureList &features, qint64 total) const
{
    // total is the number of features of the file, which the list itself does not know.
    return Listed(QStringLiteral("ontbreekt de geometrie van %1 van de %2 %3: %4"), features.Count(), total,
                  features.Named(*this), QStringLiteral(", "));
}
