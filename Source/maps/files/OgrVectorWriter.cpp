// Writing shapefiles, KML and GeoPackages through GDAL/OGR (see OgrVectorFile.h).
#include "OgrVectorWriter.h"

#include "OgrVectorFile.h"

#include "GdalSupport.h"
#include "KmlWriter.h"
#include "KorvalenError.h"
#include "SafeSave.h"
#include "VectorReadBack.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cerrno>
#include <cstdio>
#include <future>

#include <fcntl.h>
#include <unistd.h>

namespace {

OGRFieldType OgrTypeOf(TVectorFieldType type)
{
    switch (type) {
    case TVectorFieldType::Integer:
        return OFTInteger;
    case TVectorFieldType::Integer64:
        return OFTInteger64;
    case TVectorFieldType::Real:
        return OFTReal;
    case TVectorFieldType::Date:
        return OFTDate;
    case TVectorFieldType::DateTime:
        return OFTDateTime;
    default:
        return OFTString;
    }
}

OGRwkbGeometryType OgrGeometryOf(TVectorGeometry geometry)
{
    switch (geometry) {
    case TVectorGeometry::Point:
        return wkbPoint;
    case TVectorGeometry::Polygon:
        return wkbPolygon;
    case TVectorGeometry::MultiPolygon:
        return wkbMultiPolygon;
    default:
        return wkbUnknown;
    }
}

void SetFieldValue(OGRFeature &feature, int i, OGRFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        feature.SetFieldNull(i);
        return;
    }
    switch (type) {
    case OFTInteger:
    case OFTInteger64:
        feature.SetField(i, GIntBig(value.toLongLong()));
        break;
    case OFTReal:
        feature.SetField(i, value.toDouble());
        break;
    case OFTDate:
    case OFTDateTime: {
        const QDateTime dt = value.type() == QVariant::Date ? QDateTime(value.toDate(), QTime(0, 0))
                                                            : value.toDateTime();
        if (!dt.isValid()) {
            feature.SetFieldNull(i);
            break;
        }
        feature.SetField(i, dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                         dt.time().minute(), float(dt.time().second()), 0);
        break;
    }
    default:
        feature.SetField(i, value.toString().toUtf8().constData());
        break;
    }
}

// A name beside the target that no other file has: "<base>~<random>.<ext>".
QString TemporaryBase(const QFileInfo &target)
{
    const QString dir = target.absolutePath();
    for (;;) {
        const QString base = QStringLiteral("%1/%2~%3")
                                 .arg(dir, target.completeBaseName())
                                 .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
        bool free = true;
        for (const QString &ext : ShapefileExtensions() + QStringList{QStringLiteral("kml"), QStringLiteral("gpkg")})
            if (QFileInfo::exists(base + QLatin1Char('.') + ext))
                free = false;
        if (free)
            return base;
    }
}

class TOgrWriter : public IVectorWriter
{
public:
    TOgrWriter(const TVectorWriterSetup &setup, IReadBackOpener &opener)
        : FSetup(setup),
          FTarget(setup.Path),
          FReadBack(setup, opener)
    {
        TGdalErrors errors;
        GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(setup.Driver.toUtf8().constData());
        if (!driver)
            throw EKorvalenError(QStringLiteral("Het bestandsformaat '%1' wordt niet ondersteund.").arg(setup.Driver));
        if (!FTarget.absoluteDir().exists())
            throw EKorvalenError(QStringLiteral("De map '%1' bestaat niet.")
                                     .arg(QDir::toNativeSeparators(FTarget.absolutePath())));
        FShapefile = setup.Driver == QLatin1String("ESRI Shapefile");
        // The geometries' own system, by its EPSG code or its definition; without one the file has none.
        const std::unique_ptr<OGRSpatialReference> srs = SpatialReference(setup.SourceEpsg, setup.SourceWkt);
        FTempBase = TemporaryBase(FTarget);
        const QString tempPath = FTempBase + QLatin1Char('.') + FTarget.suffix();
        FDataset.reset(driver->Create(QFile::encodeName(tempPath).constData(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!FDataset)
            Fail(errors);
        const QString layerName = setup.LayerName.isEmpty() ? FTarget.completeBaseName() : setup.LayerName;
        FLayer = FDataset->CreateLayer(layerName.toUtf8().constData(), srs.get(), OgrGeometryOf(setup.Geometry),
                                       nullptr);
        if (!FLayer)
            Fail(errors);
        // A driver may hold fields of its own before ours (KML starts with Name and Description)
        // and may rename ours (a shapefile's ten characters): each field is written where the
        // driver put it, never by its place in the setup.
        for (const TVectorField &field : setup.Fields) {
            const QByteArray name = field.Name.toUtf8();
            OGRFieldDefn defn(name.constData(), OgrTypeOf(field.Type));
            defn.SetWidth(field.Width);
            defn.SetPrecision(field.Precision);
            OGRFeatureDefn *layerDefn = FLayer->GetLayerDefn();
            const int before = layerDefn->GetFieldCount();
            if (FLayer->CreateField(&defn) != OGRERR_NONE)
                Fail(errors);
            layerDefn = FLayer->GetLayerDefn();
            const int index = layerDefn->GetFieldCount() > before ? layerDefn->GetFieldCount() - 1
                                                                  : layerDefn->GetFieldIndex(name.constData());
            if (index < 0) {
                FDataset.reset();
                RemoveTemporaries();
                throw EKorvalenError(QStringLiteral("'%1' kon niet worden geschreven: het veld '%2' kon niet worden "
                                                    "aangemaakt.")
                                         .arg(QDir::toNativeSeparators(FTarget.filePath()), field.Name));
            }
            FFieldIndexes.push_back(index);
            FOgrTypes.push_back(layerDefn->GetFieldDefn(index)->GetType());
        }
    }

    ~TOgrWriter() override
    {
        if (!FCommitted) {
            FDataset.reset();
            RemoveTemporaries();
        }
    }

    void Add(const TVectorFeature &in) override
    {
        TGdalErrors errors;
        OGRFeature feature(FLayer->GetLayerDefn());
        for (int i = 0; i < int(FOgrTypes.size()) && i < in.Attributes.size(); ++i)
            SetFieldValue(feature, FFieldIndexes[size_t(i)], FOgrTypes[size_t(i)], in.Attributes[i]);
        if (!in.Wkb.isEmpty()) {
            std::unique_ptr<OGRGeometry> geometry = GeometryFromWkb(in.Wkb, FTarget.filePath());
            if (FSetup.Geometry == TVectorGeometry::MultiPolygon)
                geometry.reset(OGRGeometryFactory::forceToMultiPolygon(geometry.release()));
            // A ring is closed by definition, and a reader closes an open one: closed here, what
            // is read back can be compared with what was handed over.
            geometry->closeRings();
            if (feature.SetGeometryDirectly(geometry.release()) != OGRERR_NONE)
                Fail(errors);
        }
        if (!in.Style.isEmpty())
            feature.SetStyleString(in.Style.toUtf8().constData());
        // Taken before the driver sees it: a driver may change the feature's geometry as it writes.
        FReadBack.Added(in, feature.GetGeometryRef());
        if (FLayer->CreateFeature(&feature) != OGRERR_NONE)
            Fail(errors);
    }

    void Commit() override
    {
        TGdalErrors errors;
        if (FLayer->SyncToDisk() != OGRERR_NONE)
            Fail(errors);
        FDataset.reset(); // closes and flushes
        if (errors.Failed())
            Fail(errors);
        // Everything that was written must be there before anything is replaced.
        const QStringList written = TemporaryFiles();
        if (written.isEmpty())
            throw EKorvalenError(QStringLiteral("'%1' kon niet worden geschreven.")
                                     .arg(QDir::toNativeSeparators(FTarget.filePath())));
        CheckWrittenSet(written);
        // The set in place now goes aside under another temporary name, every companion file of
        // it included (an index or an encoding the new set lacks would describe the old data),
        // so that a rename failing half-way can put the old set back whole.
        const QString targetBase = FTarget.absolutePath() + QLatin1Char('/') + FTarget.completeBaseName();
        QStringList existing;
        const auto addExisting = [&existing](const QString &file) {
            if (QFileInfo(file).isFile() && !existing.contains(file))
                existing << file;
        };
        addExisting(FTarget.absoluteFilePath());
        if (FShapefile) {
            for (const QString &ext : ShapefileExtensions())
                addExisting(targetBase + QLatin1Char('.') + ext);
        } else {
            for (const QString &temp : written)
                addExisting(TargetOf(temp.mid(FTempBase.size())));
        }
        const QString asideBase = TemporaryBase(FTarget);
        std::vector<std::pair<QString, QString>> aside; // in place before, moved to
        QStringList placed;
        const auto move = [](const QString &from, const QString &to) {
            return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        };
        const auto rollBack = [&](const QString &failed) {
            for (const QString &file : placed)
                QFile::remove(file);
            for (const auto &[original, moved] : aside)
                move(moved, original);
            RemoveTemporaries();
            throw EKorvalenError(QStringLiteral("'%1' kon niet worden geschreven.").arg(QDir::toNativeSeparators(failed)));
        };
        for (const QString &file : existing) {
            const QString moved = asideBase + file.mid(targetBase.size());
            if (!move(file, moved))
                rollBack(file);
            aside.emplace_back(file, moved);
        }
        for (const QString &temp : written) {
            const QString target = TargetOf(temp.mid(FTempBase.size()));
            if (!move(temp, target))
                rollBack(target);
            placed << target;
        }
        for (const auto &entry : aside)
            QFile::remove(entry.second);
        FCommittedFiles = placed;
        FCommitted = true;
    }

    QStringList CommittedFiles() const override { return FCommittedFiles; }

private:
    // Where the file with this extension (".dbf", ".shp" ...) of the set goes; the main file
    // keeps the name as the user typed it (GDAL writes ".shp" for ".SHP").
    QString TargetOf(const QString &ext) const
    {
        if (ext.compare(QLatin1Char('.') + FTarget.suffix(), Qt::CaseInsensitive) == 0)
            return FTarget.absoluteFilePath();
        return FTarget.absolutePath() + QLatin1Char('/') + FTarget.completeBaseName() + ext;
    }

    [[noreturn]] void Fail(const TGdalErrors &errors)
    {
        FDataset.reset();
        RemoveTemporaries();
        throw EKorvalenError(QStringLiteral("'%1' kon niet worden geschreven%2")
                                 .arg(QDir::toNativeSeparators(FTarget.filePath()), errors.Suffix()));
    }

    // A driver need not notice that the disk filled up, nor say that it left a geometry out: every
    // file of the set must reach the disk, and the set must open again with every feature and
    // every geometry, or the old set stays. The set is read back while it goes to the disk: both
    // take a while with a large map, and the reading takes what the system holds of the files.
    void CheckWrittenSet(const QStringList &written)
    {
        std::future<QString> flushed = std::async(std::launch::async, [written] {
            for (const QString &file : written) {
                const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
                const bool synced = fd >= 0 && (::fsync(fd) == 0 || errno == EINVAL);
                const int error = errno;
                if (fd >= 0)
                    ::close(fd);
                if (!synced)
                    return TSafeSave::SystemErrorText(error);
            }
            return QString();
        });
        // The main file, as GDAL named it (".shp" for ".SHP").
        QString main;
        for (const QString &file : written)
            if (file.mid(FTempBase.size()).compare(QLatin1Char('.') + FTarget.suffix(), Qt::CaseInsensitive) == 0)
                main = file;
        const QString problem = FReadBack.Check(main);
        // A file that did not reach the disk is the cause of whatever the reading found.
        const QString flushProblem = flushed.get();
        if (!flushProblem.isEmpty())
            Incomplete(flushProblem);
        if (!problem.isEmpty())
            Incomplete(problem);
    }

    [[noreturn]] void Incomplete(const QString &reason)
    {
        RemoveTemporaries();
        throw EKorvalenError(QStringLiteral("'%1' kon niet worden geschreven: %2")
                                 .arg(QDir::toNativeSeparators(FTarget.filePath()), reason));
    }

    QStringList TemporaryFiles() const
    {
        QStringList files;
        const QFileInfo base(FTempBase);
        for (const QFileInfo &info : base.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden))
            if (info.fileName().startsWith(base.fileName() + QLatin1Char('.')))
                files << info.absoluteFilePath();
        return files;
    }

    void RemoveTemporaries()
    {
        for (const QString &file : TemporaryFiles())
            QFile::remove(file);
    }

    TVectorWriterSetup FSetup;
    QFileInfo FTarget;
    bool FShapefile = false;
    QString FTempBase;
    GDALDatasetUniquePtr FDataset;
    OGRLayer *FLayer = nullptr;
    std::vector<int> FFieldIndexes;     // per setup field, its index in the file's layer
    std::vector<OGRFieldType> FOgrTypes; // per setup field, the type the driver gave it
    bool FCommitted = false;
    QStringList FCommittedFiles;
    TVectorReadBack FReadBack;
};
} // namespace

QStringList ShapefileExtensions()
{
    return {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf"), QStringLiteral("prj"),
            QStringLiteral("cpg"), QStringLiteral("qix"), QStringLiteral("sbn"), QStringLiteral("sbx"),
            QStringLiteral("shp.xml")};
}

std::unique_ptr<IVectorWriter> CreateVectorWriter(const TVectorWriterSetup &setup, IReadBackOpener &opener)
{
    if (setup.Driver == QLatin1String("KML"))
        return CreateKmlWriter(setup, opener);
    EnsureGdal();
    return std::make_unique<TOgrWriter>(setup, opener);
}

std::unique_ptr<IVectorWriter> CreateOgrVector(const TVectorWriterSetup &setup)
{
    return CreateVectorWriter(setup, DiskReadBackOpener());
}
