#pragma once
// The site factors of the current ecosystem. The position of a factor in the list is the
// site-factor index used everywhere else (table columns, plot-value rows, tabs, exports).

#include "KorvalenConstantsAndTypes.h"

#include <QStringList>
#include <memory>
#include <vector>

// One site factor.
struct TItem
{
    QString Caption;       // statistics tabs, map captions
    QString CaptionShort;  // table headers, plot-value row label
    QString ShpFieldName;  // field in exported shapefiles
    QString LegendDivFile; // difference-map legend base name (terrestrial)
    QString LegendStdFile; // value-map style file (aquatic)
    QString DbTableName;   // indicator table; empty for terrestrial pH (chosen by landscape)
    TColor Color = 0;      // background of the factor's value and weight cells
    QStringList Classes;   // unused by the program
    bool Selected = false; // shown in table, statistics and map
};

class TEcoParams
{
public:
    // The list always owns its items; the argument is kept for the callers' sake.
    explicit TEcoParams(bool aOwnsObjects = true);
    ~TEcoParams();
    TEcoParams(const TEcoParams &) = delete;
    TEcoParams &operator=(const TEcoParams &) = delete;

    // Replaces the items by the list of the given ecosystem; anything but esTerrestrisch loads
    // the aquatic list (EcoSystem keeps the value passed, esNone included).
    void Load(TEcoSystem _ecoSystem);
    // Empties the list; Count and EcoSystem keep their values.
    void Clear();

    uint8_t Count() const { return FCount; }
    void SetCount(uint8_t count) { FCount = count; }
    TEcoSystem EcoSystem() const { return FEcoSystem; }
    void SetEcoSystem(TEcoSystem ecoSystem) { FEcoSystem = ecoSystem; }

    // Throws std::out_of_range outside 0 .. items - 1.
    TItem &Items(int index);
    const TItem &Items(int index) const;
    TItem &operator[](int index) { return Items(index); }
    const TItem &operator[](int index) const { return Items(index); }
    int ItemCount() const { return int(FItems.size()); }

private:
    std::vector<std::unique_ptr<TItem>> FItems;
    uint8_t FCount = 0;
    TEcoSystem FEcoSystem = TEcoSystem::esNone;
};
