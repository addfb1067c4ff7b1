#pragma once
// "Verschilkaart", the difference grid as a map layer in the national grid (EPSG:28992).
//
// A grid over a large area holds a million cells or more, each with three numbers per site factor
// and eight type texts. Stored as map features that would take about a kilobyte a cell, so the
// layer keeps only the cells (corner and the polygon of each map under the centre) and makes a
// cell's feature when it is drawn, looked up or saved: its values and texts come from the two
// maps. A grid given to the layer never changes; the layer's drawing threads keep the grid they
// started with.
//
// Fields, in this order: per site factor in list order <field>0 (the first map's value), <field>1
// (the second map's value) and <field>_DIV (second minus first, to two decimals, -9999 when either
// is -9999), then "LOKTYPE0", "LOKTYPE1", "LOKNAAM0", "LOKNAAM1", "LANTYPE0", "LANTYPE1",
// "LANNAAM0", "LANNAAM1".

#include "DifferenceScan.h"

#include <QStringList>

#include <memory>
#include <vector>

class QgsFields;
class QgsVectorLayer;
class TComparisonMap;

extern const char *const DifferenceLayerName; // "Verschilkaart"

struct TDifferenceGrid
{
    int GridSize = 10;
    std::shared_ptr<const TComparisonMap> Left;
    std::shared_ptr<const TComparisonMap> Right;
    std::vector<TDifferenceCell> Cells; // in scan order: x ascending, within a column y ascending
};

QgsFields DifferenceFields(const QStringList &factorFields);

// Second minus first value rounded to two decimals with halves to the even neighbour; -9999 when
// either is -9999.
double DifferenceValue(double left, double right);

// A new, empty difference layer named "Verschilkaart" for the site factors with these field
// names. The caller owns it.
QgsVectorLayer *CreateDifferenceLayer(const QStringList &factorFields);

// Puts the grid in a layer made by CreateDifferenceLayer (replacing what it showed) and has it
// redrawn. The grid's maps must have the layer's factor fields.
void SetDifferenceGrid(QgsVectorLayer &layer, std::shared_ptr<const TDifferenceGrid> grid);

// Whether the layer is a difference layer.
bool IsDifferenceLayer(const QgsVectorLayer *layer);
