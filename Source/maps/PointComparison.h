#pragma once
// The popup page of the side-by-side window: what the two maps hold at a clicked point, the types
// of both maps side by side, their values of the chosen site factor and the difference.
// Every text from the maps is escaped, so a type name can never become markup.

#include "KorvalenConstantsAndTypes.h"

#include <QString>

// One map at the clicked point. A map without a polygon there has empty texts and -9999.
struct TPointSide
{
    QString LocType;
    QString LocTypeName;
    QString LanType;
    QString LanTypeName;
    double Value = MissingValue;
};

// The table rows: the header, "Lokaal", "Landelijk", "Indicatie" (both values with two
// decimals) and "Verschil" (right minus left with two decimals, "-" when either is -9999).
QString PointComparisonRows(const TPointSide &left, const TPointSide &right);

// The whole page around the rows (no rows: an empty table).
QString PointComparisonPage(const QString &rows);
