/*
 * Counts every feature added but keeps only the first TFeatureNames::NamedAtMost, each with its
 * number, key and text. Append keeps that order, so a merged list names the earliest features.
 * Named formats the kept features through TFeatureNames.
 */
#include "FeatureList.h"

#include "FeatureNames.h"

void TFeatureList::Add(qint64 number, const QString &key, const QString &text)
{
    ++FCount;
    if (FFirst.size() < size_t(TFeatureNames::NamedAtMost))
        FFirst.push_back({number, key, text});
}

void TFeatureList::Append(const TFeatureList &later)
{
    // Once this list holds its maximum, later features are only counted.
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
