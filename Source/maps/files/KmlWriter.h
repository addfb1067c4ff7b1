#pragma once
// KML files, written here rather than through a GDAL driver: GDAL's LIBKML driver drops the
// geometry of a self-intersecting polygon (real vegetation maps hold such polygons) and is slow,
// and its plain KML driver writes every polygon unfilled whatever the feature's style. Here every
// geometry goes out as it is, in WGS84 degrees (OGR's own KML geometry text), each feature with
// its own fill and outline, streamed to a temporary file that replaces the target only once it
// reads back as written: every vertex through GDAL's KML reader, every placemark's fill. The
// degrees are computed from the setup's coordinate system (its EPSG code or its definition);
// geometries without one are refused, since they cannot be placed on the earth.

#include "VectorFile.h"

#include <memory>

std::unique_ptr<IVectorWriter> CreateKmlWriter(const TVectorWriterSetup &setup);
