/*
 * Builds the site-factor list of one ecosystem from two fixed tables of texts and hands its items
 * out by position. Load empties the list, turns each row of the terrestrial or aquatic table into
 * an owned item, and marks the first three selected. Items checks the index against the list, and
 * the const overload goes through the same check.
 */
#include "KorvalenEcoParams.h"

#include <stdexcept>
#include <string>

namespace {

// One terrestrial factor as UTF-8 texts; Load copies each field unchanged into the item of the
// same name.
struct TTerrestrialRow
{
    const char *Caption, *CaptionShort, *ShpFieldName, *LegendDivFile, *DbTableName;
};

// U+2082 is SUBSCRIPT TWO; the last character of the pH captions is the digit zero.
const TTerrestrialRow TerrestrialFactors[] = {
    {"pH - H\u2082" "0", "pH-H\u2082" "0", "ph", "ph_verschil", ""},
    {"Trofie", "Trofie", "trof", "trofie_verschil", "Trofie_Heel_Nederland"},
    {"GVG (cm t.o.v. maaiveld)", "GVG", "gvg", "gvg_verschil", "GVG_Heel_Nederland"},
    {"GLG - hoogveen (cm t.o.v. maaiveld)", "GLG-hoogveen", "glg", "glg_verschil", "GLG_Hoogveen"},
    {"Saliniteit - Wadden", "Saliniteit-Wadden", "zout", "zout_verschil", "Zout_Wadden"},
    {"Kwel - Hogere zandgronden", "Kwel-HZ", "kwel", "kwel_verschil", "Kwel_hogere_zandgronden"},
};

// One aquatic factor; BaseName yields both the indicator table name and the style file name.
struct TAquaticRow
{
    const char *Caption, *CaptionShort, *ShpFieldName, *BaseName;
};

const TAquaticRow AquaticFactors[] = {
    {"Chloride (\u00B5mol/l)", "Chloride", "CL", "Cl_W_indics_R2"},
    {"CO\u2082 (\u00B5mol/l)", "CO\u2082", "CO2", "CO2_Indics_R2"},
    {"HCO\u2083 (\u00B5mol/l)", "HCO\u2083", "HCO3", "HCO3_Indics_R2"},
    {"SO\u2084 (\u00B5mol/l)", "SO\u2084", "SO4", "S_W_indics_R2"},
    {"P-tot-oppwat (\u00B5mol/l)", "P-t-ow", "PTOW", "TP_W_indics_R2"},
    {"N-totaal (\u00B5mol/l)", "N-totaal", "NTOT", "TN_W_Indics_R2"},
    {"pH-veld", "pH-veld", "PH", "pH_veld_Indics_R2"},
    {"P-tot-porwat (\u00B5mol/l)", "P-t-pw", "PTPW", "TP_P_Indics_R2"},
};

} // namespace

TEcoParams::TEcoParams(bool /*aOwnsObjects*/) {}

TEcoParams::~TEcoParams() = default;

void TEcoParams::Load(TEcoSystem _ecoSystem)
{
    // Clearing first makes a second Load replace the list rather than append to it.
    FItems.clear();
    if (_ecoSystem == TEcoSystem::esTerrestrisch) {
        for (const TTerrestrialRow &row : TerrestrialFactors) {
            auto item = std::make_unique<TItem>();
            item->Caption = QString::fromUtf8(row.Caption);
            item->CaptionShort = QString::fromUtf8(row.CaptionShort);
            item->ShpFieldName = QString::fromUtf8(row.ShpFieldName);
            item->LegendDivFile = QString::fromUtf8(row.LegendDivFile);
            item->DbTableName = QString::fromUtf8(row.DbTableName);
            FItems.push_back(std::move(item));
        }
    } else {
        for (const TAquaticRow &row : AquaticFactors) {
            auto item = std::make_unique<TItem>();
            const QString base = QString::fromUtf8(row.BaseName);
            item->Caption = QString::fromUtf8(row.Caption);
            item->CaptionShort = QString::fromUtf8(row.CaptionShort);
            item->ShpFieldName = QString::fromUtf8(row.ShpFieldName);
            // Example: base "Cl_W_indics_R2" gives table "Aqua_Cl_W_indics_R2" and style
            // "Cl_W_indics_R2.ttkstyle"; LegendDivFile stays empty for aquatic items.
            item->DbTableName = QStringLiteral("Aqua_") + base;
            item->LegendStdFile = base + QStringLiteral(".ttkstyle");
            FItems.push_back(std::move(item));
        }
    }
    // With six terrestrial or eight aquatic rows, indexes 0, 1 and 2 start selected and the rest
    // do not.
    for (size_t i = 0; i < FItems.size() && i < 3; ++i)
        FItems[i]->Selected = true;
    // Count equals the list size here (6 or 8), but SetCount can change it later without touching
    // the items.
    FCount = uint8_t(FItems.size());
    FEcoSystem = _ecoSystem;
}

void TEcoParams::Clear()
{
    FItems.clear();
}

TItem &TEcoParams::Items(int index)
{
    // An out-of-range index throws before the vector is read, e.g. index 6 on the list of six
    // terrestrial items.
    if (index < 0 || index >= int(FItems.size()))
        throw std::out_of_range("site-factor index " + std::to_string(index) + " outside the list of "
                                + std::to_string(FItems.size()));
    return *FItems[size_t(index)];
}

const TItem &TEcoParams::Items(int index) const
{
    // The cast lets the const overload reuse the same bounds check; the non-const Items changes
    // nothing.
    return const_cast<TEcoParams *>(this)->Items(index);
}
