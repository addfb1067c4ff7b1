#pragma once
// Shared records, enumerations and constants of the data model.

#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

enum class TEcoSystem : uint8_t { esNone = 0, esTerrestrisch = 1, esAquatisch = 2 };

enum class TCompareModes : uint8_t { cmCalculate, cmVisual };

// Colours as 0x00RRGGBB; the core needs no GUI colour class.
using TColor = uint32_t;
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b)
{
    return (TColor(r) << 16) | (TColor(g) << 8) | TColor(b);
}
constexpr uint8_t ColorRed(TColor c) { return uint8_t(c >> 16); }
constexpr uint8_t ColorGreen(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t ColorBlue(TColor c) { return uint8_t(c); }
constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clGreen = RGBColor(0, 128, 0);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clYellow = RGBColor(255, 255, 0);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clMaroon = RGBColor(128, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);

// -9999 marks every value, weight or result that has none. Floating-point values are compared
// with it exactly (it is exactly representable) and it is never averaged.
constexpr int32_t MissingValue = -9999;
inline bool IsMissing(float v) { return v == float(MissingValue); }
inline bool IsMissing(double v) { return v == double(MissingValue); }

const QString DatabaseFileName = QStringLiteral("Korvalen.db3");
// The key of the reference database. Only a built-in default: the setting
// "Algemeen/DatabaseSleutel" overrides it (see DatabasePassword()).
const QString DefaultDatabasePassword = QStringLiteral("Moerasveen Heidebloem");
QString DatabasePassword();

constexpr uint8_t ParamColWidth = 40;
constexpr uint8_t ParamRowHeight = 20;

// Indicator table of terrestrial factor 0 by landscape index 0..6.
extern const char *const PHTables[7];

// One site-factor value of one species.
struct TIndicator
{
    float Value = 0;
    float Weight = 0;
    bool Fixed = false;
};

// One species' indicators, one per site factor of the ecosystem.
struct TSpeciesIndicators
{
    QString SpeciesNr;
    std::vector<TIndicator> Indicators;
};

// Computed values of one plot or one vegetation type, one per site factor.
struct TIndicators
{
    std::vector<float> ValueAvg;
};

// Per site factor the number of plots behind a vegetation-type value.
struct TCounts
{
    std::vector<uint32_t> Value;
};

// One vegetation type inside one map polygon.
struct TMapElement
{
    QString LocType;
    uint8_t CoverPerc = 0;
    QString LocTypeName;
    QString DORNTypeCode;
    QString DORNTypeNameNED;
    QString DornTypeNameWET;
    double Area = 0;
};

// One plot's computed value of one site factor; Col counts plots from 1.
struct TPlotEIV
{
    uint32_t Col = 0;
    double EIV = 0;
};

// A species row of a sheet being merged.
struct TSpecies
{
    uint16_t Row = 0;
    int32_t SpeciesNr = 0;
    QString NedName;
};

// Cover values of one species over all plots, 0 = absent.
using TByteArray = std::vector<uint8_t>;

// The batch job read from the command line.
struct TBatch
{
    bool Active = false;
    QString Vegtable;
    QString AddVegtable;
    uint8_t LandscapeIdx = 0; // counted from 1
    QString Exclude;
};

// Proxy of the system's internet settings; Username and Password are never filled.
struct TProxy
{
    QString Server;
    QString Username;
    QString Password;
    int32_t Port = 0;
};
