#include "FeatureNames.h"

TFeatureNames::TFeatureNames(const TVectorWriterSetup &setup)
    : FKeyField(setup.Fields.isEmpty() ? QString() : setup.Fields.first().Name),
      FPolygons(setup.Geometry == TVectorGeometry::Polygon || setup.Geometry == TVectorGeometry::MultiPolygon)
{
}

QString TFeatureNames::KeyOf(const TVectorFeature &feature) const
{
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
    QString text = pattern.arg(found).arg(total).arg(Many(), named.join(separator));
    if (found > named.size())
        text += QStringLiteral(" en nog %1").arg(found - named.size());
    return text;
}

QString TFeatureNames::WithoutGeometry(const TFeatureList &features, qint64 total) const
{
    return Listed(QStringLiteral("ontbreekt de geometrie van %1 van de %2 %3: %4"), features.Count(), total,
                  features.Named(*this), QStringLiteral(", "));
}

void TFeatureList::Add(qint64 number, const QString &key, const QString &text)
{
    ++FCount;
    if (FFirst.size() < size_t(TFeatureNames::NamedAtMost))
        FFirst.push_back({number, key, text});
}

void TFeatureList::Append(const TFeatureList &later)
{
    for (const TFeature &feature : later.FFirst)
        if (FFirst.size() < size_t(TFeatureNames::NamedAtMost))
            FFirst.push_back(feature);
    FCount += later.FCount;
}

QStringList TFeatureList::Named(const TFeatureNames &names) const
{
    QStringList named;
    for (const TFeature &feature : FFirst)
        named << (feature.Text.isEmpty() ? names.Named(feature.Number, feature.Key)
                                         : names.Named(feature.Number, feature.Key) + QLatin1Char(' ') + feature.Text);
    return named;
}
