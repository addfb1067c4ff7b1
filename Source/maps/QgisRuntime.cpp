#include "QgisRuntime.h"

#include "GdalSupport.h"

#include <QDir>
#include <QStandardPaths>

#include <qgsapplication.h>

namespace {
bool Initialised = false;
}

void EnsureQgis()
{
    if (Initialised)
        return;
    EnsureGdal();
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + QStringLiteral("/Trelvik/Korvalen/qgis");
    QDir().mkpath(profile);
    QgsApplication::init(profile);
    QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
    QgsApplication::initQgis();
    Initialised = true;
}

void ShutdownQgis()
{
    if (!Initialised)
        return;
    QgsApplication::exitQgis();
    Initialised = false;
}
