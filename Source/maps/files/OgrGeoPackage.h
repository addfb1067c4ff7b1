#pragma once
// Filling a layer of an existing GeoPackage through GDAL/OGR (see GeoPackageLayer.h). All
// features go in one transaction, so the file holds either all of them or, after a failure,
// none.

#include "GeoPackageLayer.h"

#include <memory>

std::unique_ptr<IGeoPackageLayer> OpenOgrGeoPackageLayer(const QString &path, const QString &layer, int sourceEpsg,
                                                          const QStringList &requiredFields);
