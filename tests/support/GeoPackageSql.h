#pragma once
// Changes to a GeoPackage that the program's writers never make (a value of another type than
// its column declares, a column of the file's own, a row left in a template), made with SQL
// through GDAL: the file's spatial-index triggers call functions that only GDAL's connection
// has. Only for programs that link GDAL.

#include <QFile>
#include <QString>
#include <QStringList>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <stdexcept>
#include <string>

inline void RunGeoPackageSql(const QString &path, const QStringList &statements)
{
    GDALAllRegister();
    GDALDatasetUniquePtr dataset(GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
    if (!dataset)
        throw std::runtime_error("cannot open " + path.toStdString());
    for (const QString &sql : statements) {
        CPLErrorReset();
        if (OGRLayer *result = dataset->ExecuteSQL(sql.toUtf8().constData(), nullptr, nullptr))
            dataset->ReleaseResultSet(result);
        if (CPLGetLastErrorType() >= CE_Failure)
            throw std::runtime_error("'" + sql.toStdString() + "' failed: " + CPLGetLastErrorMsg());
    }
}
