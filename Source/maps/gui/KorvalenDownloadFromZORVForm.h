#pragma once
// The dialog " Kartering uit de ZORV ophalen  [<base address>]": sign in to the mapping
// service, see its vegetation-mapping packages in a list and as labelled points on a web map,
// and download the chosen one as a zip, which the main window can at once turn into a new
// project. The requests and the files are TZorvDownload's work; this dialog shows them.

#include "KorvalenZorvDownload.h"

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QgsMapTool;
class QgsVectorLayer;
class TMapViewer;

// The name of the layer of the packages' points.
extern const char *const PackagePointLayerName; // "Karteringen"
// The name of the background layer.
extern const char *const BaseMapLayerName;      // "OpenStreetMaps"

class TformKorvalennDownloadFromZORV : public QDialog
{
    Q_OBJECT
public:
    TformKorvalennDownloadFromZORV(const TZorvDownloadHost &host, QWidget *parent = nullptr);
    ~TformKorvalennDownloadFromZORV() override;

    // Full path of the zip downloaded last; empty until a download succeeded.
    QString Download() const;
    TZorvDownload &Work() { return *FWork; }
    TMapViewer &Viewer() { return *FViewer; }
    // The packages' point layer of the last "Aanmelden"; nullptr before one.
    QgsVectorLayer *PointLayer() const;

    // "Aanmelden".
    void LoginAndSearch();
    // "Download" of the selected package.
    void DownloadPackage();
    // The background map, at the extent of the Netherlands.
    void OpenBaseMap();

    // --- controls (names as the program's design has them) ------------------------------------
    QLineEdit *edtUsername = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnLogin = nullptr;
    QTableWidget *GridMappings = nullptr;
    QToolButton *btnZoomMode = nullptr;
    QToolButton *btnZoomOut = nullptr;
    QToolButton *btnDragMode = nullptr;
    QPushButton *btnDownload = nullptr;
    QCheckBox *chkDirectNewProject = nullptr;
    QLabel *lblMessage = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillGrid();
    void ShowPackagePoints();

    std::unique_ptr<TZorvDownload> FWork;
    TMapViewer *FViewer = nullptr;
    QgsMapTool *FZoomTool = nullptr;
    QgsMapTool *FPanTool = nullptr;
    QString FPointLayerId;
    bool FBaseMapOpened = false;
};
