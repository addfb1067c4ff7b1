/*
 * Implements the map module's entry object: it creates map pages, opens the two comparison
 * windows, hands out OGR-based readers and writers for vector files and GeoPackage layers, runs
 * the download dialog and shuts the GIS runtime down. EnsureQgis runs before anything that builds
 * map widgets (pages, comparison windows, the download dialog), while the file-access calls go
 * straight to the Ogr functions. One function-local instance serves every caller.
 */
#include "KorvalenMapsImpl.h"

#include "KorvalenCompareMapsCalc.h"
#include "KorvalenCompareMapsVisual.h"
#include "KorvalenDownloadFromZORVForm.h"
#include "GeoPackageValueCheck.h"
#include "KorvalenMapPage.h"
#include "OgrGeoPackage.h"
#include "OgrVectorFile.h"
#include "QgisRuntime.h"
#include "WindowPlacement.h"

#include <QCheckBox>

namespace {

class TKorvalenMaps : public IKorvalenMaps
{
public:
    std::unique_ptr<IMapPage> CreateMapPage(const TMapHost &host, QWidget *parent) override
    {
        EnsureQgis();
        return std::make_unique<TMapPage>(host, parent);
    }

    QWidget *ShowCompareMaps(TCompareModes mode, const TCompareHost &host) override
    {
        // The object name tells the two windows apart. A visible direct child of host.Window with
        // that name is returned as it is, and no second window is made.
        const bool calc = mode == TCompareModes::cmCalculate;
        const QString name = calc ? QStringLiteral("formKorvalenCompareMapsCalc")
                                  : QStringLiteral("formKorvalenCompareMapsVisual");
        // A window that was closed is on its way out: it does not count.
        if (host.Window)
            for (auto *open : host.Window->findChildren<TformKorvalenCompareMaps *>(name, Qt::FindDirectChildrenOnly))
                if (open->isVisible())
                    return open;
        EnsureQgis();
        // The cast gives both branches of the conditional the common base type.
        TformKorvalenCompareMaps *form = calc ? static_cast<TformKorvalenCompareMaps *>(new TformKorvalenCompareMapsCalc(host))
                                              : new TformKorvalenCompareMapsVisual(host);
        form->SetMode(mode);
        // The other comparison window, open, is not hidden behind this one.
        const QString other = calc ? QStringLiteral("formKorvalenCompareMapsVisual")
                                   : QStringLiteral("formKorvalenCompareMapsCalc");
        // A visible window of the other kind makes the new one open offset from it, so neither
        // hides the other.
        if (host.Window)
            for (auto *open : host.Window->findChildren<TformKorvalenCompareMaps *>(other, Qt::FindDirectChildrenOnly))
                if (open->isVisible())
                    TWindowPlacement::OffsetFrom(form, open);
        form->show();
        return form;
    }

    std::unique_ptr<IGeoPackageLayer> OpenGeoPackageLayer(const QString &path, const QString &layer, int sourceEpsg,
                                                          const QStringList &requiredFields) override
    {
        return OpenOgrGeoPackageLayer(path, layer, sourceEpsg, requiredFields);
    }

    std::unique_ptr<IVectorReader> OpenVector(const QString &path, const TVectorOpenOptions &options) override
    {
        return OpenOgrVector(path, options);
    }

    std::unique_ptr<IVectorWriter> CreateVector(const TVectorWriterSetup &setup) override
    {
        return CreateOgrVector(setup);
    }

    TZorvDownloadResult ShowDownloadDialog(const TZorvDownloadHost &host, QWidget *parent) override
    {
        EnsureQgis();
        // Modal: the result is read after exec returns, whatever button closed the dialog, so the
        // checkbox and Download() are read even on cancel.
        TformKorvalennDownloadFromZORV dialog(host, parent);
        dialog.exec();
        TZorvDownloadResult result;
        result.DirectNewProject = dialog.chkDirectNewProject->isChecked();
        result.Download = dialog.Download();
        return result;
    }

    QStringList VectorLayerNames(const QString &path) override { return OgrVectorLayerNames(path); }

    void CheckGeoPackageValues(const QString &path, const TGeoPackageColumns &columns) override
    {
        TGeoPackageValueCheck(path).Check(columns);
    }

    void Shutdown() override { ShutdownQgis(); }
};

} // namespace

IKorvalenMaps &KorvalenMapsImplementation()
{
    // Built on the first call and kept until program exit.
    static TKorvalenMaps maps;
    return maps;
}
