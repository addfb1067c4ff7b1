#pragma once
// Shapefiles, KML and GeoPackages through GDAL/OGR, as the plain records of VectorFile.h.
//
// Reading: fields are found without regard to case, geometries come out in the requested
// coordinate system (transformed, never relabelled; a file without one is taken to be in it).
// Writing: every file of the set goes to temporary names beside the target and is renamed into
// place only by Commit, so a failure never leaves a half-written or mixed set.

#include "VectorFile.h"

#include <memory>

std::unique_ptr<IVectorReader> OpenOgrVector(const QString &path, const TVectorOpenOptions &options);
std::unique_ptr<IVectorWriter> CreateOgrVector(const TVectorWriterSetup &setup);
QStringList OgrVectorLayerNames(const QString &path);

// Reads every record of the file's first layer, as a layer of the map canvas will show it:
// throws EKorvalenError naming the file and the record when a record's geometry is damaged, or
// naming the missing .prj of a shapefile whose points lie elsewhere than RD New. The layer's
// attributes are only shown, never used: their values are no reason to refuse it.
void CheckVectorReadable(const QString &path);

// The companion files of a shapefile that belong to it by name (".shp", ".dbf" ...), in the
// order they are written; indexes and metadata included.
QStringList ShapefileExtensions();
