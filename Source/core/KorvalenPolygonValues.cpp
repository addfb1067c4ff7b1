/*
 * Computes a polygon's value for one site factor from the values of the vegetation types mapped in
 * it, and derives the polygon key and label texts that the map uses. ComputePolygonValue looks up
 * the type of each element, records the types without a value in TTypesWithoutValue, and passes
 * the values, in element order, to CombinePolygonValue. Callers that have already looked up the
 * values can call CombinePolygonValue directly. PolygonKey turns a shapefile attribute into an
 * element id, and NoPolygonKeyText gives the message text for an attribute that does not convert.
 */
#include "KorvalenPolygonValues.h"

#include "KorvalenError.h"
#include "NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

float GetVegtypeIndicator(const std::map<QString, TIndicators> &vegtypeIndicators, const QString &code,
                          int factor)
{
    // Checked before the lookup, so a combination code throws even if the map holds it as a key.
    if (code.contains(QLatin1Char('+')))
        throw EKorvalenError(QStringLiteral("Vegtype %1 is een combi van typen").arg(code));
    const auto it = vegtypeIndicators.find(code);
    if (it == vegtypeIndicators.end())
        return float(MissingValue);
    // at() throws for a factor past ValueAvg; a negative factor becomes a huge size_t and throws
    // too.
    return it->second.ValueAvg.at(size_t(factor));
}

void TTypesWithoutValue::Add(const QString &text)
{
    // Keyed in lower case, so "A1: Heide" and "a1: heide" are one entry, and the spelling added
    // first is kept.
    const QString key = text.toLower();
    if (!FTexts.contains(key))
        FTexts.insert(key, text);
}

void TTypesWithoutValue::Add(const TMapElement &element)
{
    Add(element.LocType + QStringLiteral(": ") + element.LocTypeName);
}

QStringList TTypesWithoutValue::Sorted() const
{
    return FTexts.values(); // QMap keeps its keys sorted
}

namespace {

// The local-type codes of a polygon's elements joined by "+"; empty for no elements. The value
// map makes one for every polygon, so the text is made in one allocation.
QString JoinedCodes(const std::vector<TMapElement> &elements)
{
    if (elements.empty())
        return QString();
    if (elements.size() == 1)
        return elements.front().LocType;
    // One separator fewer than the elements: "A1", "B22" and "C" give 2 + 6 = 8, the length of
    // "A1+B22+C".
    int size = int(elements.size()) - 1;
    for (const TMapElement &element : elements)
        size += element.LocType.size();
    QString joined;
    joined.reserve(size);
    for (const TMapElement &element : elements) {
        // Compared by address, so a separator comes before every element but the first.
        if (&element != &elements.front())
            joined += QLatin1Char('+');
        joined += element.LocType;
    }
    return joined;
}

} // namespace

TPolygonValue ComputePolygonValue(const std::vector<TMapElement> &elements,
                                  const std::map<QString, TIndicators> &vegtypeIndicators, int factor,
                                  TCalcModus mode, TTypesWithoutValue *typesWithoutValue)
{
    std::vector<float> values;
    values.reserve(elements.size());
    for (const TMapElement &element : elements) {
        const float v = GetVegtypeIndicator(vegtypeIndicators, element.LocType, factor);
        // A missing value is still pushed, so values[i] stays aligned with elements[i] for
        // CombinePolygonValue.
        if (IsMissing(v) && typesWithoutValue)
            typesWithoutValue->Add(element);
        values.push_back(v);
    }
    return CombinePolygonValue(elements, values.data(), mode);
}

TPolygonValue CombinePolygonValue(const std::vector<TMapElement> &elements, const float *values, TCalcModus mode)
{
    TPolygonValue result;
    result.VegType = JoinedCodes(elements);
    double r = 0;
    int coverSum = 0;
    bool used = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const TMapElement &element = elements[i];
        const float v = values[i];
        if (IsMissing(v))
            continue;
        const double value = double(v);
        switch (mode) {
        case TCalcModus::Min:
            if (element.CoverPerc >= MinMaxCoverPerc) {
                // The first usable value seeds r, so a minimum is not held at the starting 0.
                r = used ? std::min(r, value) : value;
                used = true;
            }
            break;
        case TCalcModus::Max:
            if (element.CoverPerc >= MinMaxCoverPerc) {
                r = used ? std::max(r, value) : value;
                used = true;
            }
            break;
        case TCalcModus::Gemiddeld:
            // Example: value 4 with cover 30 and value 8 with cover 10 give r = 200, coverSum 40
            // and Value 5.
            r += value * element.CoverPerc;
            coverSum += element.CoverPerc;
            used = true;
            break;
        }
    }
    if (mode == TCalcModus::Gemiddeld) {
        result.PercTot = coverSum;
        // Types with a value but no cover give no weight to divide by.
        if (used && coverSum > 0)
            result.Value = r / coverSum;
    } else if (used) {
        result.Value = r;
    }
    return result;
}

QString PolygonLabelText(double value)
{
    const double rounded = double(NumberFormat::RoundToDecimals(value, 1));
    // A value that rounds to zero is labelled "0", never "-0".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 15);
}

std::optional<int> PolygonKey(const QVariant &value)
{
    // An invalid or null attribute counts as an empty value: key 0.
    if (!value.isValid() || value.isNull())
        return 0;
    // Generic, so the bounds are compared in the argument's own type, long long or double.
    const auto inRange = [](auto v) -> std::optional<int> {
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(v);
    };
    switch (value.type()) {
    case QVariant::Int:
        return value.toInt();
    case QVariant::LongLong:
    // UInt can exceed the int maximum, so it is checked as a long long like LongLong.
    case QVariant::UInt:
        return inRange(value.toLongLong());
    case QVariant::ULongLong: {
        const qulonglong v = value.toULongLong();
        // An unsigned value has no lower bound to check, only the int maximum.
        return v > qulonglong(std::numeric_limits<int>::max()) ? std::nullopt : std::optional<int>(int(v));
    }
    case QVariant::Double: {
        // Compared as a double before any conversion: 1e19 has no integer to be converted to.
        const double d = value.toDouble();
        // Rejects NaN, infinities and fractions: 12.5 gives no key, 12.0 gives 12.
        if (!std::isfinite(d) || d != std::trunc(d))
            return std::nullopt;
        return inRange(d);
    }
    default: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        // Surrounding blanks are already trimmed: " 42 " gives 42, while "4.0" is no integer text
        // and gives no key.
        const qlonglong key = text.toLongLong(&ok);
        return ok ? inRange(key) : std::nullopt;
    }
    }
}

QString NoPolygonKeyText()
{
    return QStringLiteral("geen geheel getal van %1 tot en met %2")
        .arg(std::numeric_limits<int>::min())
        .arg(std::numeric_limits<int>::max());
}
