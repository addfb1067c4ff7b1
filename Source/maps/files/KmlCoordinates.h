#pragma once
// Degrees as the program writes them into a KML file and reads them back: a whole number of
// billionths of a degree (a tenth of a millimetre on the ground), written as a decimal with at
// most nine decimals ("5.387638889", "-0.5", "52"). The writer and the read-back meet on these
// whole numbers, exactly: a coordinate read back is the one written, or the file is damaged.

#include <QtGlobal>

constexpr qint64 NanoPerDegree = 1000000000;

// The most characters AppendKmlDegrees writes.
constexpr int KmlDegreesSize = 24;

// A point in WGS84 degrees (x the longitude, y the latitude) as written, each rounded to a
// billionth. A longitude past ±180 (a line across the antimeridian, a map in the 0 to 360
// convention) lies on the same meridian as one within ±180: it is written as that one. False
// when the point is no place on the earth: a latitude beyond ±90, a longitude beyond ±360, or
// no number at all.
bool KmlDegrees(double x, double y, qint64 &longitude, qint64 &latitude);

// Writes nano (billionths of a degree) as a decimal at out and moves out past it.
void AppendKmlDegrees(char *&out, qint64 nano);

// One number of a coordinate as AppendKmlDegrees writes it, in billionths of a degree; false for
// any other text (an exponent, a tenth decimal, a stray character).
bool ReadKmlDegrees(const char *begin, const char *end, qint64 &nano);
