#pragma once
// Saving a map layer as a shapefile or a KML file.
#include <QString>

class QgsVectorLayer;

// The layer's name as it goes into a proposed file name: the subscript digits of the aquatic
// captions as plain digits (CO₂ → CO2), and the characters a file name cannot hold ("/" in
// "µmol/l", "\", ":" ...) as "_".
QString LayerFileName(const QString &layerName);

// Asks for the file (proposed: "<project> - <layer name>" in folder) and writes the layer: a
// shapefile in the layer's coordinate system when the name ends in ".shp" (any case), otherwise
// KML, which holds WGS84 degrees. Cancelling writes nothing.
void SaveVectorLayerAs(QgsVectorLayer &layer, const QString &project, const QString &folder);

// Writes every feature of the layer to path, as SaveVectorLayerAs decides by the extension.
void WriteVectorLayer(QgsVectorLayer &layer, const QString &path);
