#pragma once
// The page of the map's information popup for one polygon: its value, and per vegetation type
// in it the local type with its name and cover, the type's computed value and the national type.
// Every text from the project's data is escaped, so a type name can never become markup.

#include <QString>

class TProjectState;

// The name the project's local-type list gives the code; empty when it is not there.
QString LocalTypeName(const TProjectState &state, const QString &code);
// The computed value of a vegetation type for the site factor with two decimals; "-" without.
QString VegtypeIndicatorText(const TProjectState &state, const QString &code, int factor);
// The polygon value as the popup shows it: whole centimetres with their unit for the
// groundwater levels of terrestrial projects (factors 2 and 3), one decimal otherwise.
QString PolygonValueText(const TProjectState &state, int factor, double value);
// The whole page for the polygon with key `key` and value `value`.
QString MapElementInfoHtml(const TProjectState &state, int factor, qlonglong key, double value);
