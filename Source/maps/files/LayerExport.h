#pragma once
// Saving a map layer as a shapefile or a KML file.
#include <QString>

class IReadBackOpener;
class QgsVectorLayer;

enum class TLayerFileFormat { Shapefile, Kml };

// The layer's name as it goes into a proposed file name: the subscript digits of the aquatic
// captions as plain digits (CO₂ → CO2), and the characters a file name cannot hold ("/" in
// "µmol/l", "\", ":" ...) as "_".
QString LayerFileName(const QString &layerName);

// The file and format for a name chosen in the save dialog with the filter of `chosen`: a name
// that ends in ".shp" or ".kml" (any case) is written in that format under that name; any other
// name gets the extension of the chosen format, so "Demokaart - GVG (cm t.o.v. maaiveld)" is
// not taken to have an extension of its own.
QString LayerFilePath(const QString &name, TLayerFileFormat chosen);
TLayerFileFormat LayerFileFormat(const QString &path); // by the extension: ".kml" KML, else shapefile

// Asks for the file (proposed: "<project> - <layer name>" in folder) and its format, and writes
// the layer: a shapefile in the layer's coordinate system, or KML, which holds WGS84 degrees
// (computed from RD New for a layer without a coordinate system, as the program reads a map
// without one). Cancelling writes nothing.
void SaveVectorLayerAs(QgsVectorLayer &layer, const QString &project, const QString &folder);

// Writes every feature of the layer to path in the format, each field under its own name. A
// shapefile's fields are made as wide as their values, and only its texts are cut where the
// format forces it (254 characters, Latin-1), with one warning; KML keeps every text whole and
// every polygon as it is (a self-intersecting one too), filled as the map fills it. The status
// bar shows the progress. A record without geometry by design (a null shape of the value map's
// shapefile or of an added one) is written without one. A polygon the value map left out as
// damaged is not written; one warning after the save names each. Any other feature without
// geometry is one its file could not give: the layer is not saved. The file replaces what was
// there only when it reads back with every feature written and each one's geometry, or none
// where none was written; otherwise EKorvalenError says what is missing.
void WriteVectorLayer(QgsVectorLayer &layer, const QString &path, TLayerFileFormat format);
// The same, the finished file read back through opener (see ReadBackOpener.h).
void WriteVectorLayer(QgsVectorLayer &layer, const QString &path, TLayerFileFormat format, IReadBackOpener &opener);
