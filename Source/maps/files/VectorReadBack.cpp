#include "VectorReadBack.h"

#include "GdalSupport.h"
#include "KmlPlacemarkReader.h"
#include "ShapefileRaw.h"
#include "WorkerPool.h"

#include <QFile>

#include <limits>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// A shapefile is read back in parts side by side, each of at least this many features, so that
// the read-back of a large map takes a fraction of the time of its write: its reader goes to any
// record at once.
constexpr qint64 FeaturesPerPart = 4096;
constexpr int MostParts = 4;

// A fill as a message says it.
QString FillText(const QByteArray &fill)
{
    return fill.isEmpty() ? QStringLiteral("zonder vulling")
                          : QStringLiteral("met vulkleur %1").arg(QLatin1String(fill));
}

QString FillDifference(const QByteArray &read, const QByteArray &written)
{
    if (read == written)
        return QString();
    if (!read.isEmpty() && !written.isEmpty())
        return QStringLiteral("met vulkleur %1 in plaats van %2").arg(QLatin1String(read), QLatin1String(written));
    return QStringLiteral("%1 in plaats van %2").arg(FillText(read), FillText(written));
}

} // namespace

struct TVectorReadBack::TFound
{
    TFeatureList WithoutGeometry;
    TFeatureList Differences;
};

struct TVectorReadBack::TPart
{
    qint64 First = 0;
    qint64 End = std::numeric_limits<qint64>::max();
    bool Last = true; // read to the end of the file, past End
    qint64 Read = 0;  // features read
    QString Fault;    // why the file could not be read further; empty when it could
    TFound Found;
};

TVectorReadBack::TVectorReadBack(const TVectorWriterSetup &setup, IReadBackOpener &opener)
    : FNames(setup),
      FOpener(opener),
      FDriver(setup.Driver.toUtf8()),
      FKml(setup.Driver == QLatin1String("KML")),
      FOrder(setup.Driver == QLatin1String("ESRI Shapefile") ? TRingOrder::AnyWayRound : TRingOrder::AsWritten)
{
}

void TVectorReadBack::Added(const TVectorFeature &feature, const OGRGeometry *written)
{
    FWritten.push_back({ShapeOf(written, FOrder), FNames.KeyOf(feature), QByteArray()});
}

void TVectorReadBack::Added(const TVectorFeature &feature, const TShape &written, const QByteArray &fill)
{
    FWritten.push_back({written, FNames.KeyOf(feature), fill});
}

QString TVectorReadBack::CountText(qint64 read) const
{
    return QStringLiteral("bij het teruglezen staan er %1 van de %2 %3 in het bestand")
        .arg(read)
        .arg(Count())
        .arg(FNames.Many());
}

void TVectorReadBack::Compare(qint64 i, const TShape &read, const TKmlPlacemark *placemark, TFound &found) const
{
    const TWritten &written = FWritten[size_t(i)];
    QString difference;
    if (written.Shape.Points == 0) {
        // Another record's geometry, or one a placemark holds where it held none.
        if (read.Points > 0 || (placemark && placemark->HasGeometry))
            difference = QStringLiteral("met een geometrie in plaats van zonder");
    } else if (read.Points == 0) {
        found.WithoutGeometry.Add(i + 1, written.Key);
    } else if (placemark && !placemark->BadCoordinate.isEmpty() && read.Points == written.Shape.Points) {
        difference = QStringLiteral("met een hoekpunt dat geen lengte en breedte in graden is: '%1'")
                         .arg(placemark->BadCoordinate);
    } else {
        difference = ShapeDifference(written.Shape, read, FOrder, FNames.Polygons());
    }
    if (placemark) {
        const QString fill = FillDifference(placemark->Fill, written.Fill);
        if (!fill.isEmpty())
            difference = difference.isEmpty() ? fill : difference + QStringLiteral(" en ") + fill;
    }
    if (!difference.isEmpty())
        found.Differences.Add(i + 1, written.Key, difference);
}

void TVectorReadBack::ReadPart(GDALDataset &dataset, TPart &part) const
{
    TGdalErrors errors;
    qint64 place = part.First;
    for (int l = 0; l < dataset.GetLayerCount() && part.Fault.isEmpty(); ++l) {
        OGRLayer *layer = dataset.GetLayer(l);
        layer->ResetReading();
        if (part.First > 0 && layer->SetNextByIndex(part.First) != OGRERR_NONE) {
            part.Fault = QStringLiteral(": record %1 is niet te vinden").arg(part.First + 1);
            return;
        }
        while (OGRFeatureUniquePtr feature{layer->GetNextFeature()}) {
            // A record passed over (one marked deleted) takes the next part's first into this one.
            if (!part.Last && feature->GetFID() >= part.End)
                break;
            const qint64 i = place++;
            ++part.Read;
            if (i < Count())
                Compare(i, ShapeOf(feature->GetGeometryRef(), FOrder), nullptr, part.Found);
        }
        // A null feature ends the layer; an error logged on the way says it was not its end.
        if (errors.Failed())
            part.Fault = errors.Suffix();
    }
}

QString TVectorReadBack::CheckDataset(const QString &path, TFound &found) const
{
    std::vector<TPart> parts(1);
    {
        TGdalErrors errors;
        const char *const drivers[] = {FDriver.constData(), nullptr};
        GDALDatasetUniquePtr dataset(FOpener.OpenDataset(path, drivers));
        if (!dataset)
            return QStringLiteral("het geschreven bestand kan niet opnieuw worden geopend%1").arg(errors.Suffix());
        // What GDAL reads past without a word (a record's header against its index, a point
        // outside the box its record states) is held against what the shapefile states itself,
        // as every reader of a user's map does.
        if (FOrder == TRingOrder::AnyWayRound) {
            const QString fault = TShapefileRaw::WrittenSetFault(path);
            if (!fault.isEmpty())
                return QStringLiteral("het geschreven bestand is beschadigd: ") + fault;
        }
        // A shapefile's record is its feature: each part, from its first record, on a handle of its
        // own, the first on the one opened.
        const int many = FOrder == TRingOrder::AnyWayRound && dataset->GetLayerCount() == 1
                             ? int(std::min<qint64>(TWorkerPool::ThreadsFor(0, MostParts), Count() / FeaturesPerPart))
                             : 1;
        if (many <= 1) {
            ReadPart(*dataset, parts.front());
        } else {
            parts.resize(size_t(many));
            for (int k = 0; k < many; ++k) {
                parts[size_t(k)].First = Count() * k / many;
                parts[size_t(k)].End = Count() * (k + 1) / many;
                parts[size_t(k)].Last = k == many - 1;
            }
            TWorkerPool pool(many);
            pool.Run(uint32_t(many), 1, [&](uint32_t k, uint32_t) {
                TPart &part = parts[k];
                if (k == 0) {
                    ReadPart(*dataset, part);
                    return;
                }
                TGdalErrors errors;
                GDALDatasetUniquePtr own(GDALDataset::Open(QFile::encodeName(path).constData(),
                                                           GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
                if (own)
                    ReadPart(*own, part);
                else
                    part.Fault = errors.Suffix();
            });
        }
    }
    qint64 read = 0;
    for (const TPart &part : parts) {
        if (!part.Fault.isEmpty())
            return QStringLiteral("het geschreven bestand is na %1 van de %2 %3 niet verder leesbaar%4")
                .arg(part.First + part.Read)
                .arg(Count())
                .arg(FNames.Many(), part.Fault);
        read += part.Read;
        found.WithoutGeometry.Append(part.Found.WithoutGeometry);
        found.Differences.Append(part.Found.Differences);
    }
    return read == Count() ? QString() : CountText(read);
}

QString TVectorReadBack::CheckKml(const QString &path, TFound &found) const
{
    const std::unique_ptr<QIODevice> file = FOpener.OpenFile(path);
    if (!file->isOpen())
        return QStringLiteral("het geschreven bestand kan niet opnieuw worden gelezen: %1").arg(file->errorString());
    qint64 read = 0;
    const QString problem = ReadKmlPlacemarks(*file, [&](const TKmlPlacemark &placemark) {
        const qint64 i = read++;
        if (i < Count())
            Compare(i, placemark.Shape, &placemark, found);
    });
    if (!problem.isEmpty())
        return QStringLiteral("het geschreven bestand is geen geheel KML-bestand (%1)").arg(problem);
    return read == Count() ? QString() : CountText(read);
}

QString TVectorReadBack::Check(const QString &path) const
{
    TFound found;
    const QString problem = FKml ? CheckKml(path, found) : CheckDataset(path, found);
    if (!problem.isEmpty())
        return problem;
    if (!found.WithoutGeometry.Empty())
        return QStringLiteral("bij het teruglezen ") + FNames.WithoutGeometry(found.WithoutGeometry, Count());
    const TFeatureList &differences = found.Differences;
    if (differences.Count() == 1)
        return QStringLiteral("bij het teruglezen komt %1 terug %2")
            .arg(FNames.Named(differences.First().Number, differences.First().Key), differences.First().Text);
    if (differences.Count() > 1)
        return FNames.Listed(QStringLiteral("bij het teruglezen komen %1 van de %2 %3 anders terug: %4"),
                             differences.Count(), Count(), differences.Named(FNames), QStringLiteral("; "));
    return QString();
}
