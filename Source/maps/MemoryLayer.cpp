/*
 * Fills a layer all or nothing, and works out field widths from the values the fields will hold.
 */
#include "MemoryLayer.h"

#include "KorvalenError.h"

#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>

#include <algorithm>

void FillLayerWhole(QgsVectorLayer &layer, QgsFeatureList &features)
{
    QgsVectorDataProvider *provider = layer.dataProvider();
    // A layer that already has features is refused, because the count check below compares the
    // provider's total with this list alone.
    if (!provider || provider->featureCount() > 0)
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kan niet worden gevuld.").arg(layer.name()));
    if (features.isEmpty())
        return;
    // Errors are cleared first so that the reason reported comes from this call only.
    provider->clearErrors();
    const bool added = provider->addFeatures(features);
    const long long taken = provider->featureCount();
    if (!added || taken != features.size()) {
        const QString reason = provider->errors().join(QStringLiteral("; "));
        // A part of the map must not pass for the whole.
        provider->truncate();
        layer.updateExtents();
        // Example: the provider keeps 640 of 1000 features, so the message says 360 of 1000. A
        // negative count from the provider is clamped and counts as none taken.
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kon niet worden gevuld: %2 van de %3 objecten konden "
                                            "niet worden opgenomen%4")
                                 .arg(layer.name())
                                 .arg(features.size() - std::clamp(taken, 0LL, (long long)features.size()))
                                 .arg(features.size())
                                 .arg(reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (%1).").arg(reason)));
    }
    layer.updateExtents();
}

int TextFieldWidth(const QStringList &texts, int minimum)
{
    int width = minimum;
    for (const QString &text : texts)
        width = std::max(width, int(text.size()));
    return width;
}

int IntegerFieldWidth(qlonglong smallest, qlonglong largest, int minimum)
{
    // Counts the characters of v. For -1234, n starts at 2 for the sign and the first digit, then
    // gains one per further digit, 5 in all. The magnitude is taken as unsigned 0 - v, which stays
    // defined even for the smallest qlonglong.
    const auto digits = [](qlonglong v) {
        int n = v < 0 ? 2 : 1; // the sign takes a place of its own
        for (qulonglong rest = v < 0 ? 0 - qulonglong(v) : qulonglong(v); rest >= 10; rest /= 10)
            ++n;
        return n;
    };
    return std::max({minimum, digits(smallest), digits(largest)});
}
