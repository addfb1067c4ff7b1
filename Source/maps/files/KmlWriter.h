#pragma once
// KML files, written here rather than through a GDAL driver: GDAL's LIBKML driver drops the
// geometry of a self-intersecting polygon (real vegetation maps hold such polygons) and is slow,
// its plain KML driver writes every polygon unfilled whatever the feature's style, and both check
// a latitude only once per process. Here every geometry goes out as it is, in WGS84 degrees
// (each coordinate checked to lie on the earth, a longitude past ±180 on its meridian within
// ±180, see KmlCoordinates.h), each feature with its own fill and outline, streamed to a
// temporary file that replaces the target only once it reads back as written: every placemark
// with its polygons, rings and vertices and its fill (see KmlPlacemarkReader.h). The degrees are
// computed from the setup's coordinate system (its EPSG code or its definition); geometries
// without one are in RD New, as every reader of the program takes a map without one.

#include "VectorFile.h"

#include <memory>

class IReadBackOpener;

// The finished file is read back through opener (see ReadBackOpener.h).
std::unique_ptr<IVectorWriter> CreateKmlWriter(const TVectorWriterSetup &setup, IReadBackOpener &opener);
