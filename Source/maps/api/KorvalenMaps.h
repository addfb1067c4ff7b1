#pragma once
// The map module as the rest of the program sees it.
//
// Everything that needs QGIS or GDAL (the map page, map dialogs, reading and writing GIS files)
// lives in a module beside the program that is loaded the first time a map or a GIS file is
// needed. A program merely linked with the GIS libraries starts noticeably slower, and batch runs
// never need them. Nothing in this header names a QGIS or GDAL type, so the program compiles
// and starts without them; the map tests link the map code directly and install it with
// SetKorvalenMaps.

#include "GeoPackageColumns.h"
#include "GeoPackageLayer.h"
#include "KorvalenConstantsAndTypes.h"
#include "KorvalenZorvDownload.h"
#include "VectorFile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TProjectState;

// What the map page reads of the window around it.
struct TMapHost
{
    TProjectState *State = nullptr; // the open project: shapefile, map elements, type values
    QString ApplicationPath;        // the program folder, ending in "/"
    QWidget *Window = nullptr;      // owner of the map's popups and windows (the main window)
    std::function<QString()> ProjectName;  // the open project's name
    std::function<QString()> ProjectsFolder; // where save dialogs start
    std::function<int()> SelectedMapTab;   // the site factor of the selected map tab, -1: none
    // The map page is the window's active page (the wheel zooms the map only then); empty:
    // always.
    std::function<bool()> IsActivePage;
    // The text of the status pane with the reference-database version ("databaseversie: ...").
    std::function<QString()> DatabaseVersionText;
    // A note in the status bar that holds up nothing (a background map service that fails);
    // empty: the interaction's status text.
    std::function<void(const QString &)> ShowMapMessage;
};

// What the comparison windows read of the window that opens them.
struct TCompareHost
{
    QWidget *Window = nullptr;  // the owner of the comparison windows (the main window)
    QString ApplicationPath;    // the program folder, ending in "/"
    // The two map files chosen last (left, right): shared by both windows and kept by the owner
    // for the program's lifetime. Two entries.
    QStringList *ShapefilesForComparison = nullptr;
    std::function<QString()> ProjectsFolder; // where the file dialogs start at first
    // The text of the status pane with the reference-database version ("databaseversie: ...").
    // Notes on the windows' own maps (a background map service that fails) go to the windows'
    // own status bars, where the user who asked for the map looks.
    std::function<QString()> DatabaseVersionText;
};

// The map page " Abiotiek-kaarten ": the viewer with its legend, tools and page controls.
class IMapPage
{
public:
    virtual ~IMapPage() = default;
    // The page's widgets, to be placed below the site-factor tabs.
    virtual QWidget *Widget() = 0;
    // Rebuilds the map for the selected site factor. With keepExtent the current view stays
    // once a map has been shown for the project. An open information popup follows the new map
    // (RefreshMapElementInfo), however the rebuild ends.
    virtual void ShowMap(bool keepExtent) = 0;
    // Empties the viewer; the next map is shown at the extent of its own polygons.
    virtual void RemoveAllLayers() = 0;
    virtual bool HasLayers() const = 0;
    // Saves the vector layer selected in the legend (the value layer when none is) as a
    // shapefile or KML file, asking for the name.
    virtual void SaveLayerAs() = 0;
    // The page's own popups and windows close (the main window changes page).
    virtual void ClosePopups() = 0;
    // An open information popup shows the same polygon with the value now on the map, or closes
    // when the map has none; ShowMap does this after every rebuild.
    virtual void RefreshMapElementInfo() = 0;
};

class IKorvalenMaps
{
public:
    virtual ~IKorvalenMaps() = default;

    virtual std::unique_ptr<IMapPage> CreateMapPage(const TMapHost &host, QWidget *parent) = 0;

    // " Karteringen vergelijken": the difference window (cmCalculate) or the side-by-side window
    // (cmVisual) of host.Window, made and shown when it has none; an open one stays as it is.
    virtual QWidget *ShowCompareMaps(TCompareModes mode, const TCompareHost &host) = 0;
    // Opens the layer of an existing GeoPackage for adding features whose geometries are in
    // EPSG sourceEpsg. Throws EKorvalenError naming the file when it cannot be opened for
    // writing, lacks the layer, or the layer lacks one of requiredFields.
    virtual std::unique_ptr<IGeoPackageLayer> OpenGeoPackageLayer(const QString &path, const QString &layer,
                                                                  int sourceEpsg,
                                                                  const QStringList &requiredFields) = 0;

    // GIS files. Failures throw EKorvalenError with a Dutch message naming the file.
    virtual std::unique_ptr<IVectorReader> OpenVector(const QString &path,
                                                      const TVectorOpenOptions &options = TVectorOpenOptions()) = 0;
    virtual std::unique_ptr<IVectorWriter> CreateVector(const TVectorWriterSetup &setup) = 0;
    // The names of every layer and table of a GIS file (a GeoPackage's tables without geometry
    // included), in the file's order.
    virtual QStringList VectorLayerNames(const QString &path) = 0;
    // Holds every value of the columns a reader of a GeoPackage uses to what its column declares
    // and to the reader's use of it (see GeoPackageColumns.h), before the reader reads the file.
    // Throws EKorvalenError naming the file, the layer, the row, the column and the value as it
    // stands for the first that does not fit. Layers and columns the file lacks are passed over.
    virtual void CheckGeoPackageValues(const QString &path, const TGeoPackageColumns &columns) = 0;

    // The download dialog of the mapping service " Kartering uit de ZORV ophalen", shown
    // modally over parent; what the main window needs of it once it is closed.
    virtual TZorvDownloadResult ShowDownloadDialog(const TZorvDownloadHost &host, QWidget *parent) = 0;

    // Releases the GIS libraries. Every page and window of the module must be gone.
    virtual void Shutdown() = 0;
};

// The map module, loaded on first use. Throws EKorvalenError when it cannot be loaded.
IKorvalenMaps &KorvalenMaps();
// True once the module is loaded (or installed).
bool KorvalenMapsLoaded();
// Installs map code linked into the program itself (the map tests); nullptr forgets it.
void SetKorvalenMaps(IKorvalenMaps *maps);
// Shuts the module down when it was loaded; the program calls it after its windows are gone.
void ShutdownKorvalenMaps();
