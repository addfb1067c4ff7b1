#pragma once
// " Korvalenproject": the dialog in which a project is defined (name, ecosystem, project format,
// vegetation table, additional tables, landscape, map sources), saved as the project file
// <name>.korvalen with the project workbook <name>.xlsx beside it in the projects folder, and
// handed to the main window to be opened.
//
// The caller creates it, sets New (and KorvalenProjectFile for an existing project), shows it
// modally and, when Execute is true, reads LandscapeIdx, KorvalenVegTable, Project, Shapefile and
// EcoSystem (RunOpenProjectDialog does all of that). Messages go through the interaction seam,
// so the steps can be driven without showing the dialog.
//
// A save builds the workbook in memory first; only a workbook that could be built is written,
// after the project file, and a workbook that cannot be written takes the project file back with
// it. So a bad table leaves the projects folder as it was.
//
// While the Access database of a "Digitale Standaard" project is read (by a process of its own,
// which may take up to its time limit on a damaged file), the dialog keeps painting, shows what is
// read and for how long, and offers "Stoppen": the reader is then ended and nothing is written.

#include "AccessDatabase.h"
#include "KorvalenConstantsAndTypes.h"
#include "KorvalenProjectSession.h"
#include "KorvalenVegtableImport.h"
#include "StringGrid.h"

#include <QDialog>
#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TReferenceDatabase;
class TStringGridModel;
class TStringGridView;

// A captioned box of radio buttons with an item index (-1: none chosen). The user's click and
// SetItemIndex alike emit Clicked, so setting the index acts as the user's choice.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return int(FButtons.size()); }
    QRadioButton *Button(int index) const { return FButtons.at(size_t(index)); }

signals:
    void Clicked(int index);

private:
    QButtonGroup *FGroup = nullptr;
    std::vector<QRadioButton *> FButtons;
};

class TformKorvalenOpenProject : public QDialog, private IAccessReadWatcher
{
    Q_OBJECT
public:
    // myDocumentsPath: the projects folder, ending in "/".
    TformKorvalenOpenProject(TReferenceDatabase &database, std::function<QString()> myDocumentsPath,
                             QWidget *parent = nullptr);
    ~TformKorvalenOpenProject() override;

    // --- set by the caller ---
    bool New = true;
    QString KorvalenProjectFile; // existing project; rewritten by every save
    // --- read by the caller ---
    bool Execute = false;
    QString KorvalenVegTable;    // the project workbook: set by a save, or beside the project file
    QString Project;             // the project-name edit's text as typed
    QString Shapefile;
    int LandscapeIdx = -1;
    TEcoSystem EcoSystem = TEcoSystem::esTerrestrisch;

    TProjectDialogResult Result() const;

    // Builds the project workbook from the controls and saves it under _excelfile; reports its
    // own failures. True when saved (KorvalenVegTable is then _excelfile).
    bool SaveProjectDS(const QString &_excelfile);

    // --- the steps, as the buttons and events run them ---
    // First showing: an existing project's file is read into the controls. False when it could
    // not be read (the error has been shown).
    bool FormShow();
    void SaveProject();            // Opslaan and Herladen
    void actExecuteExecute();      // Uitvoeren
    bool ValidateInputFiles();
    void WriteProjectFile(const QString &path);
    void ReadProjectFile();
    void UpdateFormatControls();
    void UpdateActions();          // the enable rules
    void edtButtonClick(QLineEdit *edit);
    void edtAddVegTableButtonClick();
    // Builds the project workbook and polygon shapefile from the mapping package in the
    // vegetation-table edit; reports its own failures. True when saved.
    bool ImportZorvGeoPackage(const QString &_excelfile);
    bool Changed() const { return FChanged; }

    static QStringList SplitFileList(const QString &text) { return TVegtableImport::SplitFileList(text); }
    // Empty when name (trimmed) is one plain file name in folder; otherwise the message why not.
    static QString CheckProjectName(const QString &name, const QString &folder);
    // The filters of the file choosers, in the interaction seam's form.
    static QString TableFilter();
    static QString GeoPackageFilter();
    static QString ShapefileFilter();
    static QString AccessFilter();

    // --- controls ---
    QTabWidget *PageControl = nullptr;
    QWidget *tabInstellingen = nullptr;
    QWidget *tabOpmerkingen = nullptr;
    TRadioGroup *radGrpEcosysteem = nullptr;
    TRadioGroup *radGrpProject = nullptr;
    QLineEdit *edtProjectName = nullptr;
    QLabel *labelInput = nullptr;
    QLineEdit *edtVegTable = nullptr;
    QLineEdit *edtAddVegTable = nullptr;
    QComboBox *cmxLandscape = nullptr;
    QLineEdit *edtShapefile = nullptr;
    QLineEdit *edtAccessDb = nullptr;
    TStringGridView *gridOpmerkingen = nullptr;
    QAction *actSave = nullptr;
    QAction *actReload = nullptr;
    QAction *actExecute = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnReload = nullptr;
    QPushButton *btnExecute = nullptr;
    QLabel *lblMessage = nullptr;
    // Shown while the Access database is read: what is read, how far, and "Stoppen".
    QLabel *lblReading = nullptr;
    QProgressBar *prgReading = nullptr;
    QPushButton *btnStop = nullptr;
    // The folder buttons of the edits.
    QAction *btnVegTable = nullptr;
    QAction *btnAddVegTable = nullptr;
    QAction *btnShapefile = nullptr;
    QAction *btnAccessDb = nullptr;

    // The remarks as the grid holds them: row 0 the headers, then one row per remark.
    const TStringGrid &Opmerkingen() const { return FRemarks; }

    // Closing the dialog while a workbook is built stops the reading instead; the dialog stays.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The Access reader's progress and the stop request (IAccessReadWatcher).
    void Reading(const TAccessReadProgress &progress) override;
    bool StopRequested() override { return FStopRequested; }
    void ShowReadingRow(bool show);
    void btnStopClick();

    void BuildControls();
    void radGrpEcosysteemClick(int index);
    void radGrpProjectClick(int index);
    void SizeRemarkColumns();
    // Empties the remarks grid, in one column (a package's remarks) or two (the species check).
    void ClearRemarks(bool oneColumn);
    void ShowRemarks(const std::vector<TSpeciesRemark> &remarks, bool showPage = true);
    void ShowPackageRemarks(const QStringList &remarks);
    bool DefinitionComplete() const;
    bool TableIsProjectWorkbook() const;
    int ProjectFormat() const;
    // Build and save; with a project file, that file is written once the workbook is built and
    // is taken back when the workbook cannot be saved.
    bool SaveProjectDS(const QString &_excelfile, const QString &projectFile);
    bool ImportZorvGeoPackage(const QString &_excelfile, const QString &projectFile);
    // Writes the project file (when given), the workbook, then runs afterWorkbook (which puts the
    // package's shapefile in place); a failing step takes back what the steps before it wrote.
    // Reports its own failures; true when all was written.
    bool SaveProjectFiles(const TWorkbook &workbook, const QString &_excelfile, const QString &projectFile,
                          const std::function<void()> &afterWorkbook);
    class TSaving;

    TReferenceDatabase &FDatabase;
    std::function<QString()> FMyDocumentsPath;
    bool FChanged = false;
    bool FLoading = false;   // controls filled by the program, not by the user
    bool FDefinitionLocked = false; // format and ecosystem of an existing project
    bool FShown = false;
    bool FSaving = false;
    bool FStopRequested = false; // "Stoppen" pressed during this save
    bool FOneRemarkColumn = false; // the remarks of a package: one wide column
    TStringGrid FRemarks;
    TStringGridModel *FRemarksModel = nullptr;
    QMetaObject::Connection FIdleConnection;
};

// Sets the dialog up for the request: a new project, or the project file of an existing one; a
// downloaded package is filled in as a new "ZORV-GeoPackage" project named after its file.
void PrepareOpenProjectDialog(TformKorvalenOpenProject &dialog, const TProjectDialogRequest &request);
// Shows the dialog modally for the request, centred on the active window, and hands back what
// it ended with.
TProjectDialogResult RunOpenProjectDialog(const TProjectDialogRequest &request);
