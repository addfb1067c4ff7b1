#pragma once
// The value of a mapped vegetation polygon for one site factor, from the computed values of the
// vegetation types mapped in it: the smallest, the cover-weighted mean or the largest. Used by
// the value map and by the QVX-tool exports.
//
// A polygon has no value (-9999) only when none of its types could be used. Zero is an ordinary
// value: a groundwater level at the surface, or a mean of -20 and +20, is 0, not "no value".

#include "KorvalenConstantsAndTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

// "Min", "Gemiddeld", "Max", the choices of the map page in this order.
enum class TCalcModus : uint8_t { Min = 0, Gemiddeld = 1, Max = 2 };

// The smallest cover an element needs to count in modes Min and Max.
constexpr uint8_t MinMaxCoverPerc = 5;

// The computed value of a local vegetation type for a site factor; -9999 when the type has none.
// A code with "+" is a combination of types, which no lookup can answer: EKorvalenError
// "Vegtype <code> is een combi van typen". A factor beyond the type's values: std::out_of_range.
float GetVegtypeIndicator(const std::map<QString, TIndicators> &vegtypeIndicators, const QString &code,
                          int factor);

struct TPolygonValue
{
    double Value = MissingValue; // -9999 when no element was used
    int PercTot = 0;             // Gemiddeld: summed cover of the elements with a value; else 0
    QString VegType;             // the local type codes of all elements, joined by "+"
};

// The types without a value, as "code: name", sorted and compared without regard to case; the
// first spelling of a text is kept.
class TTypesWithoutValue
{
public:
    void Add(const QString &text);
    // The element's type, as "LocType: LocTypeName".
    void Add(const TMapElement &element);
    QStringList Sorted() const;
    bool IsEmpty() const { return FTexts.isEmpty(); }

private:
    QMap<QString, QString> FTexts; // lower-cased text -> first spelling
};

// The polygon's value from its elements, in list order. Elements whose type has no value take
// no part and are listed in typesWithoutValue (when given). In modes Min and Max only elements
// with a cover of at least 5 % count; mode Gemiddeld weighs every valued element by its cover,
// and an all-zero cover leaves no mean.
TPolygonValue ComputePolygonValue(const std::vector<TMapElement> &elements,
                                  const std::map<QString, TIndicators> &vegtypeIndicators, int factor,
                                  TCalcModus mode, TTypesWithoutValue *typesWithoutValue = nullptr);

// The value, cover sum and type codes of a polygon whose element i has the type value values[i]
// (-9999 where the type has none), combined as ComputePolygonValue combines them. For callers
// that look the types' values up once for many polygons.
TPolygonValue CombinePolygonValue(const std::vector<TMapElement> &elements, const float *values, TCalcModus mode);

// The label of a polygon value: rounded to one decimal, in the shortest form ("5.3", "6",
// "-9999").
QString PolygonLabelText(double value);

// A polygon's key from its attribute value: 0 for an empty value; a whole number (an integer, a
// real without fraction, a text of digits) when it lies in the range of the element ids; no key
// at all (nullopt) for anything else, which no map element can match.
std::optional<int> PolygonKey(const QVariant &value);

// What a value without a key is, for the messages about one: "geen geheel getal van
// -2147483648 tot en met 2147483647".
QString NoPolygonKeyText();
