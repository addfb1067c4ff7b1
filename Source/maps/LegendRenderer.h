#pragma once
// Legend classes as map rendering: one rule per class with its attribute query, in class order,
// and a last "else" rule for the polygons no class takes (the default look).
//
// Rules, not graduated ranges: a graduated renderer puts a value equal to a class bound into the
// lower class, where the legends mean "from a up to, not including, b".

#include "KorvalenConstantsAndTypes.h"

#include <QColor>
#include <QList>
#include <QString>

class QgsFeatureRenderer;
class QgsLayerTreeLayer;
class TAvl;

struct TLegendSection
{
    QString Filter;              // QGIS expression; empty in the default section
    // The same query in numbers, where it is a class of a value field: Field >= Lower and
    // Field < Upper, or Field = Lower where both bounds are equal. Empty Field: none.
    QString Field;
    double Lower = 0;
    double Upper = 0;
    QString Text;                // legend text
    QColor Fill;                 // area colour
    bool Filled = true;          // false: no area fill (only the outline)
    QColor Outline;              // invalid: the default outline
    bool OutlineVisible = true;
};

struct TLegend
{
    TLegendSection Default;      // polygons no section takes; not shown in the legend
    QList<TLegendSection> Sections;
};

// The name of the rule for polygons that no class takes, as the rendering editor shows it; the
// program's own legend leaves that rule out.
extern const char *const DefaultSectionLabel;

// The outline that the map draws when outlines are switched on.
QColor DefaultOutlineColor();

// The classes of an ArcView legend for a value field: "field >= a AND field < b" with both
// bounds written with one decimal (so classes act at one-decimal precision), without the
// "No Data" class, each class's outline in its fill colour unless contours are shown, and last
// the class "type zonder EIV" for field = -9999 (no fill, grey).
TLegend AvlLegend(const TAvl &avl, const QString &field, bool contours);

// The classes of an ArcView legend on a layer of the map comparison, for a value field (the
// side-by-side viewers, cmVisual) or a difference field (cmCalculate). Every class is filled; its
// outline takes its fill colour in the difference window always, in the side-by-side window when
// contours are off, and otherwise the default outline. Polygons no class takes are light grey
// (F0F0F0) with an outline only with contours, and so is the last class "type zonder EIV"
// (field = -9999), outlined in its fill colour in the difference window.
TLegend ComparisonLegend(const TAvl &avl, const QString &field, TCompareModes mode, bool contours);

// The comparison layer's look without classes: light grey, outlines only with contours.
TLegend UnclassedComparisonLegend(bool contours);

// A rule-based renderer of the legend. The caller owns it. When every section gives its query in
// numbers too, the map is drawn by those numbers (the same classes, without evaluating an
// expression per polygon, which on a large map costs more than the drawing itself); the rules
// stay as they are for the legend, identification and saved styles. Rules edited later (in the
// rendering editor) are drawn by their own expressions.
QgsFeatureRenderer *CreateLegendRenderer(const TLegend &legend);

// Polygons whose valued types cover less than a fifth of them (0 < PERC_TOT < 20) are hatched
// in their class's colour: on a renderer of CreateLegendRenderer drawn by numbers, by a hatched
// copy of the class symbol; on any other, by a per-polygon fill style on every fill. The legend
// patches keep their plain fill.
void ApplyHatching(QgsFeatureRenderer *renderer);

// Keeps the default ("else") class of the legend's renderer out of the layer's legend tree.
void HideDefaultSectionInLegend(QgsLayerTreeLayer *node, const TLegend &legend);
