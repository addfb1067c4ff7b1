/*
 * Builds the dialog that defines, saves and opens a project. It has a settings page (ecosystem,
 * project format, source files), a remarks page for what the import reported, and a bar with
 * Opslaan, Herladen and Uitvoeren. UpdateActions applies the enable rules each time the event loop
 * is about to wait, so the controls follow every edit without each signal calling it. Saving
 * checks the name and the input files, asks before overwriting, builds the workbook from a ZORV
 * GeoPackage or from the vegetation tables, and writes the files through SaveProjectFiles, which
 * takes back the project file when a later step fails. Uitvoeren checks that the workbook and
 * shapefile exist and fills the fields that Result hands back to RunOpenProjectDialog's caller.
 */
#include "KorvalenOpenProjectForm.h"

#include "DialogOwner.h"
#include "GeneralFunctions.h"
#include "KorvalenAccessMapElements.h"
#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenMaps.h"
#include "KorvalenProjectFile.h"
#include "KorvalenProjectState.h"
#include "KorvalenZorvImport.h"
#include "SafeSave.h"
#include "StringGridModel.h"
#include "StringGridView.h"
#include "UserInteraction.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shown in the message label while a workbook is built. TSaving sets it on entry.
const QString SavingMessage = QStringLiteral("Opslaan project...");
// Left in the message label when the user stopped the Access reading, in place of an empty
// message.
const QString StoppedMessage = QStringLiteral("Gestopt: het project is niet opgeslagen.");
// Appended to the project name to form the project file's name. CheckProjectName tests exactly
// this file name.
const QString ProjectExtension = QStringLiteral(".korvalen");

// Characters that no project name may hold: they would name a folder, a drive or a stream, or
// make a file that Windows cannot open where the projects folder is shared.
const QString ForbiddenNameCharacters = QStringLiteral("/\\:*?\"<>|");


QString NativePath(const QString &path) { return QDir::toNativeSeparators(path); }

// 'tabel.XLSX' gives '.xlsx'. A path without a suffix gives '.', which matches no suffix compared
// against it.
QString LowerSuffix(const QString &path) { return QLatin1Char('.') + QFileInfo(path).suffix().toLower(); }

QLineEdit *NewEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QAction *AddFolderButton(QLineEdit *edit, const QString &name)
{
    // The folder icon is an action placed at the trailing end of the edit. Its triggered signal
    // opens the file chooser for that edit.
    QAction *button = edit->addAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon),
                                      QLineEdit::TrailingPosition);
    button->setObjectName(name);
    button->setToolTip(QStringLiteral("Bladeren..."));
    return button;
}

// The folder a file chooser starts in: that of the path already in the edit, when it has one.
QString StartFolder(const QString &text)
{
    const QString path = text.trimmed();
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // A path whose folder does not exist gives an empty start folder. An existing one is returned
    // as an absolute path.
    return info.dir().exists() ? info.absolutePath() : QString();
}

} // namespace

// --- TRadioGroup ---------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    auto *layout = new QGridLayout(this);
    // Buttons fill each column from top to bottom. With 4 items in 2 columns, rows is 2, so items
    // 0 and 1 go to column 0 and items 2 and 3 to column 1.
    const int rows = (items.size() + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        // The button's id is its index in items, which is what ItemIndex returns and SetItemIndex
        // takes.
        FGroup->addButton(button, i);
        FButtons.push_back(button);
        layout->addWidget(button, i % rows, i / rows);
    }
    // idClicked fires only for clicks, not for setChecked, so SetItemIndex emits Clicked itself
    // and both paths reach the same slots.
    connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    // An index outside the items unchecks whatever button is checked, leaving ItemIndex at -1.
    if (index >= 0 && index < Count()) {
        FButtons[size_t(index)]->setChecked(true);
    } else if (QAbstractButton *checked = FGroup->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // turned off for that one step.
        FGroup->setExclusive(false);
        checked->setChecked(false);
        FGroup->setExclusive(true);
    }
    // Clicked is emitted even when nothing changed, and it may carry -1 when no button is left
    // checked.
    emit Clicked(ItemIndex());
}

// --- the dialog ----------------------------------------------------------------------------------

TformKorvalenOpenProject::TformKorvalenOpenProject(TReferenceDatabase &database,
                                                   std::function<QString()> myDocumentsPath, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FDatabase(database), FMyDocumentsPath(std::move(myDocumentsPath))
{
    setObjectName(QStringLiteral("formKorvalenOpenProject"));
    setWindowTitle(QStringLiteral(" Korvalenproject"));
    setModal(true);
    BuildControls();
    setFixedHeight(430);
    setMinimumWidth(600);
    resize(680, 430);

    PageControl->setCurrentWidget(tabInstellingen);
    EcoSystem = TEcoSystem::esTerrestrisch;
    FChanged = false;
    Execute = false;
    lblMessage->clear();

    // The enable rules follow the controls whenever the event loop is about to wait.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        FIdleConnection = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                  &TformKorvalenOpenProject::UpdateActions);
    // The first run sets every control's enabled state before any event is processed.
    UpdateActions();
}

TformKorvalenOpenProject::~TformKorvalenOpenProject()
{
    // The idle connection goes first, so no later wait of the event loop calls UpdateActions on a
    // dialog being torn down.
    disconnect(FIdleConnection);
    // The view and the model refer to the remarks grid, which goes before the widgets do. The
    // view's viewport sends events while the view is being destroyed: the filter must be gone
    // and the pointer cleared first, or eventFilter would call into half a view.
    if (gridOpmerkingen)
        gridOpmerkingen->viewport()->removeEventFilter(this);
    QWidget *grid = gridOpmerkingen;
    gridOpmerkingen = nullptr;
    delete grid;
    // The model is a child of the dialog and would otherwise be deleted by the base class only
    // after FRemarks, which it refers to, is already gone.
    delete FRemarksModel;
}

void TformKorvalenOpenProject::BuildControls()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Page "Instellingen".
    tabInstellingen = new QWidget(PageControl);
    tabInstellingen->setObjectName(QStringLiteral("tabInstellingen"));
    radGrpEcosysteem = new TRadioGroup(QStringLiteral("Ecosysteem"),
                                       {QStringLiteral("Terrestrisch"), QStringLiteral("Aquatisch (beta versie)")},
                                       1, tabInstellingen);
    radGrpEcosysteem->setObjectName(QStringLiteral("radGrpEcosysteem"));
    // Ecosystem index 0 is terrestrial and 1 is aquatic. The rest of the dialog compares ItemIndex
    // with 1 to mean aquatic.
    radGrpEcosysteem->Button(0)->setChecked(true);
    // Format indexes used throughout: 0 needs a shapefile and an Access database, 1 is a table
    // without a map, 2 reads a ZORV GeoPackage, and 3 takes an optional shapefile. The four items
    // are laid out in two columns.
    radGrpProject = new TRadioGroup(QStringLiteral("Projectformat"),
                                    {QStringLiteral("Digitale Standaard"), QStringLiteral("Vegetatietabel zonder kaart"),
                                     QStringLiteral("ZORV-GeoPackage"), QStringLiteral("Vrij formaat")},
                                    2, tabInstellingen);
    radGrpProject->setObjectName(QStringLiteral("radGrpProject"));
    radGrpProject->Button(0)->setChecked(true);

    edtProjectName = NewEdit(QStringLiteral("edtProjectName"), tabInstellingen);
    edtVegTable = NewEdit(QStringLiteral("edtVegTable"), tabInstellingen);
    edtAddVegTable = NewEdit(QStringLiteral("edtAddVegTable"), tabInstellingen);
    edtShapefile = NewEdit(QStringLiteral("edtShapefile"), tabInstellingen);
    edtAccessDb = NewEdit(QStringLiteral("edtAccessDb"), tabInstellingen);
    btnVegTable = AddFolderButton(edtVegTable, QStringLiteral("btnVegTable"));
    btnAddVegTable = AddFolderButton(edtAddVegTable, QStringLiteral("btnAddVegTable"));
    btnShapefile = AddFolderButton(edtShapefile, QStringLiteral("btnShapefile"));
    btnAccessDb = AddFolderButton(edtAccessDb, QStringLiteral("btnAccessDb"));

    cmxLandscape = new QComboBox(tabInstellingen);
    cmxLandscape->setObjectName(QStringLiteral("cmxLandscape"));
    cmxLandscape->addItems({QStringLiteral("Zuid-Limburg"), QStringLiteral("Hogere zandgronden"),
                            QStringLiteral("Kalkarme duinen"),
                            QStringLiteral("Kalkhoudende klei uiterwaarden/Flevopolder"),
                            QStringLiteral("Kalkrijke duinen"), QStringLiteral("Laagveen en veenweide"),
                            QStringLiteral("Ontkalkte delen rivier- en zeeklei")});
    // -1 leaves no landscape chosen. DefinitionComplete then refuses a terrestrial project until
    // the user picks one.
    cmxLandscape->setCurrentIndex(-1);

    labelInput = new QLabel(QStringLiteral("Opnamentabel"), tabInstellingen);
    labelInput->setObjectName(QStringLiteral("labelInput"));

    auto *choices = new QHBoxLayout;
    choices->addWidget(radGrpEcosysteem);
    choices->addWidget(radGrpProject, 1);
    auto *fields = new QGridLayout;
    const auto addRow = [fields](int row, QLabel *label, QWidget *field) {
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
    };
    addRow(0, new QLabel(QStringLiteral("Projectnaam"), tabInstellingen), edtProjectName);
    addRow(1, labelInput, edtVegTable);
    addRow(2, new QLabel(QStringLiteral("Aanvullende opnamentabel(len)"), tabInstellingen), edtAddVegTable);
    addRow(3, new QLabel(QStringLiteral("Landschapstype"), tabInstellingen), cmxLandscape);
    addRow(4, new QLabel(QStringLiteral("Shapefile (vlakken)"), tabInstellingen), edtShapefile);
    addRow(5, new QLabel(QStringLiteral("MS Access-database"), tabInstellingen), edtAccessDb);
    fields->setColumnStretch(1, 1);
    auto *settings = new QVBoxLayout(tabInstellingen);
    settings->addLayout(choices);
    settings->addLayout(fields);
    settings->addStretch(1);
    PageControl->addTab(tabInstellingen, QStringLiteral("Instellingen"));

    // Page "Opmerkingen": the remarks of the species check.
    tabOpmerkingen = new QWidget(PageControl);
    tabOpmerkingen->setObjectName(QStringLiteral("tabOpmerkingen"));
    // Row 0 is a fixed header row, so remark rows start at row 1.
    FRemarks.SetColCount(2);
    FRemarks.SetRowCount(1);
    FRemarks.FixedRows = 1;
    FRemarks.SetCells(0, 0, QStringLiteral("Invoertabel"));
    FRemarks.SetCells(1, 0, QStringLiteral("KORVALEN database"));
    for (int col = 0; col < 2; ++col) {
        TCellAttr &header = FRemarks.EditAttr(col, 0);
        header.HasColor = true;
        header.Color = 0xF0F0F0; // the face colour of fixed cells
    }
    // The model refers to FRemarks. The destructor deletes the view and this model itself, in that
    // order, before FRemarks goes.
    FRemarksModel = new TStringGridModel(FRemarks, this);
    gridOpmerkingen = new TStringGridView(tabOpmerkingen);
    gridOpmerkingen->setObjectName(QStringLiteral("gridOpmerkingen"));
    // The remarks are results of the import, so the grid takes no edits.
    gridOpmerkingen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridOpmerkingen->setGridModel(FRemarksModel);
    // The page is laid out only when it is first shown: the columns follow the grid's own size.
    gridOpmerkingen->viewport()->installEventFilter(this);
    auto *remarks = new QVBoxLayout(tabOpmerkingen);
    remarks->addWidget(gridOpmerkingen);
    PageControl->addTab(tabOpmerkingen, QStringLiteral("Opmerkingen"));

    // Bottom bar.
    actSave = new QAction(QStringLiteral("Opslaan"), this);
    actSave->setObjectName(QStringLiteral("actSave"));
    actReload = new QAction(QStringLiteral("Herladen"), this);
    actReload->setObjectName(QStringLiteral("actReload"));
    actExecute = new QAction(QStringLiteral("Uitvoeren"), this);
    actExecute->setObjectName(QStringLiteral("actExecute"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    QFont bold = lblMessage->font();
    bold.setBold(true);
    lblMessage->setFont(bold);
    QPalette blue = lblMessage->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblMessage->setPalette(blue);
    // A row of its own above the bar, shown while the Access database is read: the table and
    // database names take room.
    lblReading = new QLabel(this);
    lblReading->setObjectName(QStringLiteral("lblReading"));
    lblReading->setWordWrap(true);
    prgReading = new QProgressBar(this);
    prgReading->setObjectName(QStringLiteral("prgReading"));
    // The bar counts the Access reader's requests. Reading sets it from the request number.
    prgReading->setRange(0, TAccessMapElements::ReaderRequests);
    btnStop = new QPushButton(QStringLiteral("Stoppen"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setToolTip(QStringLiteral("Het lezen van de Accessdatabase stoppen; er wordt niets opgeslagen"));
    auto *reading = new QHBoxLayout;
    reading->addWidget(lblReading, 1);
    reading->addWidget(prgReading);
    reading->addWidget(btnStop);
    // The reading row stays hidden until Reading shows it. ShowReadingRow and TSaving hide it
    // again.
    for (QWidget *widget : std::initializer_list<QWidget *>{lblReading, prgReading, btnStop})
        widget->hide();
    auto *bar = new QHBoxLayout;
    bar->addWidget(lblMessage, 1);
    // Each button triggers its action and mirrors the action's enabled state, so UpdateActions
    // only needs to enable or disable the actions.
    const auto button = [this, bar](QAction *action, const QString &name) {
        auto *b = new QPushButton(action->text(), this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
        b->setEnabled(action->isEnabled());
        bar->addWidget(b);
        return b;
    };
    btnSave = button(actSave, QStringLiteral("btnSave"));
    btnReload = button(actReload, QStringLiteral("btnReload"));
    btnExecute = button(actExecute, QStringLiteral("btnExecute"));
    btnExecute->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(reading);
    layout->addLayout(bar);

    // Events.
    for (QLineEdit *edit : {edtProjectName, edtVegTable, edtAddVegTable, edtShapefile, edtAccessDb}) {
        // Every text change marks the definition as changed, including the texts set by
        // ReadProjectFile and PrepareOpenProjectDialog. ReadProjectFile resets FChanged
        // afterwards.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            FChanged = true;
            UpdateActions();
        });
    }
    connect(cmxLandscape, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        // A landscape change counts only outside loading. FLoading holds it back during
        // ReadProjectFile and while an aquatic choice clears the landscape.
        if (!FLoading)
            FChanged = true;
        UpdateActions();
    });
    connect(radGrpEcosysteem, &TRadioGroup::Clicked, this, &TformKorvalenOpenProject::radGrpEcosysteemClick);
    connect(radGrpProject, &TRadioGroup::Clicked, this, &TformKorvalenOpenProject::radGrpProjectClick);
    connect(btnVegTable, &QAction::triggered, this, [this] { edtButtonClick(edtVegTable); });
    connect(btnShapefile, &QAction::triggered, this, [this] { edtButtonClick(edtShapefile); });
    connect(btnAccessDb, &QAction::triggered, this, [this] { edtButtonClick(edtAccessDb); });
    connect(btnAddVegTable, &QAction::triggered, this, &TformKorvalenOpenProject::edtAddVegTableButtonClick);
    connect(actSave, &QAction::triggered, this, &TformKorvalenOpenProject::SaveProject);
    // Herladen runs the same save as Opslaan, so the workbook is built again from the recorded
    // sources.
    connect(actReload, &QAction::triggered, this, &TformKorvalenOpenProject::SaveProject);
    connect(actExecute, &QAction::triggered, this, &TformKorvalenOpenProject::actExecuteExecute);
    connect(btnStop, &QPushButton::clicked, this, &TformKorvalenOpenProject::btnStopClick);
}

TProjectDialogResult TformKorvalenOpenProject::Result() const
{
    TProjectDialogResult result;
    result.Execute = Execute;
    result.LandscapeIdx = LandscapeIdx;
    result.KorvalenVegTable = KorvalenVegTable;
    result.Project = Project;
    result.Shapefile = Shapefile;
    result.EcoSystem = EcoSystem;
    return result;
}

// --- showing -------------------------------------------------------------------------------------

bool TformKorvalenOpenProject::FormShow()
{
    // FShown is set first, so a later show of the same dialog does not read the project file
    // again.
    FShown = true;
    bool read = true;
    // A new project has no file to read, so it starts from the controls as prepared.
    if (!New) {
        try {
            ReadProjectFile();
        } catch (const std::exception &e) {
            ShowError(ErrorText(e));
            read = false;
        }
    }
    SizeRemarkColumns();
    UpdateActions();
    return read;
}

void TformKorvalenOpenProject::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A project file that cannot be read rejects the dialog. The rejection is queued so that it
    // runs after the show has finished.
    if (!FShown && !FormShow())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool TformKorvalenOpenProject::eventFilter(QObject *watched, QEvent *event)
{
    // gridOpmerkingen is null while the destructor tears the view down, so resizes during that
    // time are ignored.
    if (event->type() == QEvent::Resize && gridOpmerkingen && watched == gridOpmerkingen->viewport())
        SizeRemarkColumns();
    return QDialog::eventFilter(watched, event);
}

void TformKorvalenOpenProject::SizeRemarkColumns()
{
    // The package's remarks fill one column; the species check's two, side by side.
    const int full = gridOpmerkingen->viewport()->width();
    // With a viewport 600 pixels wide, the two columns get 295 each. In one-column mode the first
    // gets 584 and the second 0.
    const int width = std::max(0, full / 2 - 5);
    FRemarks.SetColWidth(0, FOneRemarkColumn ? std::max(0, full - 16) : width);
    FRemarks.SetColWidth(1, FOneRemarkColumn ? 0 : width);
}

// --- enable rules --------------------------------------------------------------------------------

int TformKorvalenOpenProject::ProjectFormat() const
{
    const int index = radGrpProject->ItemIndex();
    // When no format is checked, ItemIndex is -1, which is taken as format 0.
    return index < 0 ? 0 : index;
}

bool TformKorvalenOpenProject::TableIsProjectWorkbook() const
{
    // The suffix is compared in lower case, so 'Proj.XLSX' counts as a workbook as well.
    return LowerSuffix(edtVegTable->text()) == QLatin1String(".xlsx");
}

bool TformKorvalenOpenProject::DefinitionComplete() const
{
    if (edtProjectName->text().trimmed().isEmpty() || edtVegTable->text().isEmpty())
        return false;
    if (ProjectFormat() == 0 && (edtShapefile->text().isEmpty() || edtAccessDb->text().isEmpty()))
        return false;
    // A terrestrial project needs a landscape. An aquatic project has its landscape cleared and
    // needs none.
    return cmxLandscape->currentIndex() >= 0 || radGrpEcosysteem->ItemIndex() == 1;
}

void TformKorvalenOpenProject::UpdateActions()
{
    const bool complete = DefinitionComplete();
    const bool workbookTable = TableIsProjectWorkbook();
    // An existing project whose table is a workbook ".xlsx" (a merged project records its own
    // workbook so) cannot be rebuilt: its sources stay as recorded. A new project may take an
    // ".xlsx" table like any other; only rebuilding it from there is not offered.
    const bool sourcesLocked = workbookTable && !New;
    const int format = ProjectFormat();

    // The definition being saved cannot change under the save (the reading of an Access database
    // lets the dialog take clicks and keys meanwhile).
    PageControl->setEnabled(!FSaving);
    // Opslaan is offered only while there are unsaved changes, and Uitvoeren only while there are
    // none, so a project is always run as it was last saved. Herladen is never offered for a
    // workbook table.
    actSave->setEnabled(!FSaving && complete && FChanged);
    actExecute->setEnabled(!FSaving && complete && !FChanged);
    actReload->setEnabled(!FSaving && !workbookTable && complete);

    edtProjectName->setEnabled(!sourcesLocked);
    edtVegTable->setEnabled(!sourcesLocked);
    edtAddVegTable->setEnabled(!sourcesLocked);
    // Only a terrestrial project chooses a landscape.
    cmxLandscape->setEnabled(!sourcesLocked && radGrpEcosysteem->ItemIndex() == 0);
    edtShapefile->setEnabled(!sourcesLocked && (format == 0 || format == 3));
    edtAccessDb->setEnabled(format == 0);
    // Once an existing project has been read, its format and ecosystem can no longer be changed.
    radGrpProject->setEnabled(!FDefinitionLocked);
    radGrpEcosysteem->setEnabled(!FDefinitionLocked);
}

void TformKorvalenOpenProject::radGrpEcosysteemClick(int index)
{
    if (index == 1) {
        EcoSystem = TEcoSystem::esAquatisch;
        // Clearing the landscape must not mark the definition as changed. FLoading is raised
        // around it and then restored to its earlier value, because this slot also runs inside
        // ReadProjectFile, where FLoading is already set.
        const bool was = FLoading;
        FLoading = true;
        cmxLandscape->setCurrentIndex(-1);
        FLoading = was;
    } else {
        EcoSystem = TEcoSystem::esTerrestrisch;
    }
    UpdateActions();
}

void TformKorvalenOpenProject::radGrpProjectClick(int)
{
    UpdateFormatControls();
}

void TformKorvalenOpenProject::UpdateFormatControls()
{
    // Format 2 takes a GeoPackage in place of a vegetation table. The label, which is also the
    // chooser's caption, says which.
    labelInput->setText(ProjectFormat() == 2 ? QStringLiteral("ZORV-GeoPackage") : QStringLiteral("Vegetatietabel"));
    UpdateActions();
}

// --- file choosers -------------------------------------------------------------------------------

QString TformKorvalenOpenProject::TableFilter()
{
    return QStringLiteral("Delimited table (*.csv);;Excel file 2010-2019 (*.xlsx);;Excel file 97-2007 (*.xls)");
}

QString TformKorvalenOpenProject::GeoPackageFilter()
{
    return QStringLiteral("GeoPackage (*.gpkg);;GeoPackage (*.zip)");
}

QString TformKorvalenOpenProject::ShapefileFilter() { return QStringLiteral("Shapefile (*.shp)"); }

QString TformKorvalenOpenProject::AccessFilter()
{
    return QStringLiteral("Access database 2000-2003 (*.mdb);;Access 2007-2016 (*.accdb)");
}

void TformKorvalenOpenProject::edtButtonClick(QLineEdit *edit)
{
    QString filter;
    QString caption;
    if (edit == edtVegTable) {
        // The chooser's filter follows the format: GeoPackage files for format 2, table files
        // otherwise.
        filter = ProjectFormat() == 2 ? GeoPackageFilter() : TableFilter();
        caption = labelInput->text();
    } else if (edit == edtShapefile) {
        filter = ShapefileFilter();
        caption = QStringLiteral("Shapefile (vlakken)");
    } else if (edit == edtAccessDb) {
        filter = AccessFilter();
        caption = QStringLiteral("MS Access-database");
    } else {
        return;
    }
    // An empty result leaves the edit as it was. A chosen path is written with native separators.
    const QString chosen = UI().chooseOpenFile(caption, StartFolder(edit->text()), filter);
    if (!chosen.isEmpty())
        edit->setText(NativePath(chosen));
}

void TformKorvalenOpenProject::edtAddVegTableButtonClick()
{
    const QString current = edtAddVegTable->text().trimmed();
    // The additional tables form one list. The chooser starts in the folder of the last table in
    // it.
    const QStringList parts = SplitFileList(current);
    const QString chosen = UI().chooseOpenFile(QStringLiteral("Aanvullende opnamentabel"),
                                               parts.isEmpty() ? QString() : StartFolder(parts.last()), TableFilter());
    if (chosen.isEmpty())
        return;
    // A new choice is appended after a ';'. For example, 'a.csv' plus a chosen 'b.csv' gives
    // 'a.csv;b.csv', and an empty edit takes the path alone.
    edtAddVegTable->setText(current + (current.isEmpty() ? QString() : QStringLiteral(";")) + NativePath(chosen));
}

// --- the project file ----------------------------------------------------------------------------

void TformKorvalenOpenProject::WriteProjectFile(const QString &path)
{
    TKorvalenProjectFile file;
    file.Projectnaam = edtProjectName->text().trimmed();
    file.Vegetatietabel = edtVegTable->text();
    file.AdditioneleVegetatietabellen = edtAddVegTable->text();
    // The landscape index is stored in the field pH, -1 when none is chosen.
    file.pH = cmxLandscape->currentIndex();
    file.Project = ProjectFormat();
    file.Shapefile = edtShapefile->text();
    file.Accessdatabase = edtAccessDb->text();
    file.Ecosysteem = radGrpEcosysteem->ItemIndex() == 1 ? TEcoSystem::esAquatisch : TEcoSystem::esTerrestrisch;
    file.Write(path);
    // KorvalenProjectFile records the path just written. ReadProjectFile reads from this same
    // member.
    KorvalenProjectFile = path;
}

void TformKorvalenOpenProject::ReadProjectFile()
{
    TKorvalenProjectFile file;
    // The file is read before FLoading is raised, so a file that throws leaves every control
    // unchanged.
    file.Read(KorvalenProjectFile);

    const bool was = FLoading;
    FLoading = true;
    edtProjectName->setText(file.Projectnaam);
    edtVegTable->setText(file.Vegetatietabel);
    edtAddVegTable->setText(file.AdditioneleVegetatietabellen);
    cmxLandscape->setCurrentIndex(file.pH);
    // SetItemIndex emits Clicked, so the format label and enable rules follow the stored format at
    // once.
    radGrpProject->SetItemIndex(file.Project);
    edtShapefile->setText(file.Shapefile);
    edtAccessDb->setText(file.Accessdatabase);
    // The workbook's path is derived from the project file's path, not from the table recorded in
    // the file.
    KorvalenVegTable = TKorvalenProjectFile::WorkbookPath(KorvalenProjectFile);
    radGrpEcosysteem->SetItemIndex(file.Ecosysteem == TEcoSystem::esAquatisch ? 1 : 0);
    FLoading = was;

    // The format and ecosystem of an existing project are what its workbook was built for.
    FDefinitionLocked = true;
    UpdateFormatControls();
    // Setting the texts marked the definition as changed. A project just read counts as saved.
    FChanged = false;
    UpdateActions();
}

// --- the save step -------------------------------------------------------------------------------

QString TformKorvalenOpenProject::CheckProjectName(const QString &name, const QString &folder)
{
    const QString trimmed = name.trimmed();
    // The name is refused when it is empty, starts with a dot, or holds a control character, DEL
    // or a forbidden character.
    bool valid = !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('.'));
    for (const QChar ch : trimmed) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ForbiddenNameCharacters.contains(ch))
            valid = false;
    }
    if (valid) {
        // Whatever the checks above let through must still name a file directly in the folder.
        const QString folderPath = QDir::cleanPath(QDir(folder).absolutePath());
        const QFileInfo file(QDir(folderPath).filePath(trimmed + ProjectExtension));
        // The joined path must clean to the folder itself and keep the name plus extension as its
        // file name, so a name that lands in another folder or becomes another file name is
        // refused.
        valid = QDir::cleanPath(file.absolutePath()) == folderPath
                && file.fileName() == trimmed + ProjectExtension;
    }
    if (valid)
        return QString();
    return QStringLiteral("De projectnaam '%1' kan niet worden gebruikt.\n"
                          "Een projectnaam is één bestandsnaam in de projectenfolder: zonder mappen, "
                          "niet beginnend met een punt en zonder de tekens %2")
        .arg(trimmed, QStringLiteral("\\ / : * ? \" < > |"));
}

bool TformKorvalenOpenProject::ValidateInputFiles()
{
    // Format 0 also needs its shapefile and Access database. Other formats check only the tables.
    std::vector<QLineEdit *> edits = {edtVegTable, edtAddVegTable};
    if (ProjectFormat() == 0) {
        edits.push_back(edtShapefile);
        edits.push_back(edtAccessDb);
    }
    bool found = true;
    for (QLineEdit *edit : edits) {
        // An edit may hold a list that SplitFileList splits. Every missing part gets its own
        // warning, so all missing files are reported in one pass.
        for (const QString &part : SplitFileList(edit->text().trimmed())) {
            // Parts are taken trimmed, as the merge of the additional tables takes them.
            const QString path = part.trimmed();
            // Empty parts, such as those from a trailing ';', are skipped.
            if (path.isEmpty() || QFileInfo(path).isFile())
                continue;
            const QString suffix = LowerSuffix(path);
            // A '.gpkg' or '.zip' path is named as a GeoPackage in the warning.
            ShowWarning((suffix == QLatin1String(".gpkg") || suffix == QLatin1String(".zip")
                             ? QStringLiteral("GeoPackage '%1' niet aangetroffen!")
                             : QStringLiteral("Bestand '%1' niet aangetroffen!"))
                            .arg(path));
            found = false;
        }
    }
    return found;
}

void TformKorvalenOpenProject::SaveProject()
{
    // An Access read lets events through during a save, so a second click must not start another
    // save.
    if (FSaving)
        return;
    const QString name = edtProjectName->text().trimmed();
    // The projects folder is asked for anew on each save.
    const QString folder = FMyDocumentsPath();
    const QString problem = CheckProjectName(name, folder);
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return;
    }
    if (!ValidateInputFiles())
        return;

    const QString projectFile = QDir(folder).filePath(name + ProjectExtension);
    const QString workbook = TKorvalenProjectFile::WorkbookPath(projectFile);
    // Either file of a project of that name is overwritten only when the user says so. The
    // workbook is built anew from the sources, so what the user saved in it goes too: the
    // question says so when there is any.
    if (QFileInfo::exists(projectFile) || QFileInfo::exists(workbook)) {
        QString question = QStringLiteral("Een project onder de naam '%1' bestaat al. Overschrijven?").arg(name);
        // The warning about saved changes is added only when the existing workbook holds any.
        if (TProjectState::HoldsSavedChanges(workbook))
            question += QStringLiteral("\nDe opgeslagen aanpassingen van dit project (indicatiewaarden, waarden per "
                                       "vegetatietype en verwijderde opnamen) gaan daarbij verloren.");
        if (!AskYesNo(question))
            return;
    }

    // Format 2 builds the workbook from the GeoPackage. Every other format builds it from the
    // vegetation tables.
    const bool saved = ProjectFormat() == 2 ? ImportZorvGeoPackage(workbook, projectFile)
                                            : SaveProjectDS(workbook, projectFile);
    // A save that failed leaves the definition unsaved, so Uitvoeren cannot open a workbook built
    // from anything else than what the controls show.
    if (saved)
        FChanged = false;
    UpdateActions();
}

// While a workbook is built: the message shows, the actions are off and the cursor is busy,
// however the building ends. The reading's progress and "Stoppen" go with it.
class TformKorvalenOpenProject::TSaving
{
public:
    // Entering the saving state: the actions go off, the message shows and the cursor is busy.
    explicit TSaving(TformKorvalenOpenProject &form) : FForm(form)
    {
        FForm.FSaving = true;
        FForm.FStopRequested = false;
        FForm.lblMessage->setText(SavingMessage);
        FForm.UpdateActions();
        UI().setBusyCursor(true);
        // Pending paint events are handled so the message and the disabled actions show before the
        // build starts, while user input waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~TSaving()
    {
        // This runs in the destructor, so the reading row is hidden and the busy cursor dropped
        // however the build ends: with success, a refusal or a thrown exception.
        FForm.ShowReadingRow(false);
        UI().setBusyCursor(false);
        // Afterwards is empty unless it was set, so the saving message is cleared or replaced by
        // the stopped message.
        FForm.lblMessage->setText(Afterwards);
        FForm.FSaving = false;
        FForm.UpdateActions();
    }
    TSaving(const TSaving &) = delete;
    TSaving &operator=(const TSaving &) = delete;

    QString Afterwards; // the message that stays when the building has ended

private:
    TformKorvalenOpenProject &FForm;
};

void TformKorvalenOpenProject::Reading(const TAccessReadProgress &progress)
{
    // Once Stoppen has been pressed, the button stays disabled for the rest of the reading.
    btnStop->setEnabled(!FStopRequested);
    ShowReadingRow(true);
    // Requests count from 1, so the bar shows the requests completed and never passes its maximum.
    // The third request, for example, sets it to 2.
    prgReading->setValue(std::min(progress.Request - 1, prgReading->maximum()));
    // After Stoppen the text 'Stoppen...' stays, and only the bar moves on.
    if (FStopRequested)
        return;
    QString text = QStringLiteral("Lezen van %1...").arg(progress.Subject);
    // A request takes a twentieth of a second on a sound database; one that takes longer shows
    // how long, and when the program gives up on it.
    const qint64 seconds = progress.ElapsedMs / 1000;
    // 2500 ms elapsed gives 2 s. Under one second no time is shown.
    if (seconds > 0)
        text += QStringLiteral(" %1 s (wordt na %2 s afgebroken)").arg(seconds).arg(progress.LimitSeconds);
    lblReading->setText(text);
}

void TformKorvalenOpenProject::ShowReadingRow(bool show)
{
    // Nothing is done when the row is already as asked. The visibility of btnStop stands for the
    // whole row.
    if (btnStop->isHidden() != show)
        return;
    for (QWidget *widget : std::initializer_list<QWidget *>{lblReading, prgReading, btnStop})
        widget->setVisible(show);
    // The ordinary cursor while "Stoppen" is offered, so that it looks as clickable as it is.
    UI().setBusyCursor(!show);
}

void TformKorvalenOpenProject::btnStopClick()
{
    // Only a flag is set here. SaveProjectDS turns it into EAccessReadStopped once the build
    // returns, and nothing is written.
    FStopRequested = true;
    btnStop->setEnabled(false);
    lblReading->setText(QStringLiteral("Stoppen..."));
}

void TformKorvalenOpenProject::reject()
{
    // During a save, Escape or the close button does not close the dialog. It acts as Stoppen
    // while Stoppen is offered and enabled, and is otherwise ignored.
    if (FSaving) {
        if (!btnStop->isHidden() && btnStop->isEnabled())
            btnStopClick();
        return;
    }
    QDialog::reject();
}

namespace {

// A file as it was before a save, to be put back when a later step of the save fails: its
// bytes, or that there was none.
class TFileBefore
{
public:
    // A file that did not exist is remembered as absent.
    explicit TFileBefore(const QString &path) : FPath(path)
    {
        QFile file(path);
        if (!file.exists())
            return;
        // A file that exists but cannot be read throws here, before anything has been written.
        if (!file.open(QIODevice::ReadOnly))
            throw EKorvalenError(QStringLiteral("Bestand '%1' kan niet worden gelezen: %2")
                                     .arg(NativePath(path), file.errorString()));
        FBytes = file.readAll();
        FExisted = true;
    }

    void Restore() const
    {
        // A file that did not exist before the save is removed, which takes back one the save
        // created.
        if (!FExisted) {
            QFile::remove(FPath);
            return;
        }
        try {
            TSafeSave::SaveBytes(FPath, FBytes);
        } catch (const EKorvalenError &) {
            // The first failure is the one to report; this file keeps its new contents.
        }
    }

private:
    QString FPath;
    QByteArray FBytes;
    bool FExisted = false;
};

} // namespace

// Without a project file, only the workbook is written.
bool TformKorvalenOpenProject::ImportZorvGeoPackage(const QString &_excelfile)
{
    return ImportZorvGeoPackage(_excelfile, QString());
}

bool TformKorvalenOpenProject::ImportZorvGeoPackage(const QString &_excelfile, const QString &projectFile)
{
    // The saving state lasts for the whole import and write. Here Afterwards stays empty, so the
    // message is cleared at the end.
    const TSaving saving(*this);
    // One column, since a package's remarks have no second part.
    ClearRemarks(true);
    TZorvImport import(FDatabase);
    try {
        import.Build(edtVegTable->text().trimmed(), edtAddVegTable->text(), _excelfile);
    } catch (const std::exception &e) {
        // Remarks gathered before the failure are shown along with the error.
        ShowPackageRemarks(import.Remarks());
        ShowError(ErrorText(e));
        return false;
    }
    ShowPackageRemarks(import.Remarks());
    // The shapefile is committed only after the workbook is saved. If the commit fails, the
    // earlier workbook is put back.
    return SaveProjectFiles(import.Workbook(), _excelfile, projectFile, [&import] { import.CommitShapefile(); });
}

bool TformKorvalenOpenProject::SaveProjectDS(const QString &_excelfile)
{
    return SaveProjectDS(_excelfile, QString());
}

bool TformKorvalenOpenProject::SaveProjectDS(const QString &_excelfile, const QString &projectFile)
{
    TSaving saving(*this);
    // Two columns: the input table's remark and the reference database's remark.
    ClearRemarks(false);
    TVegtableImport import(FDatabase);
    import.OpenVector = [](const QString &path) { return KorvalenMaps().OpenVector(path); };
    import.AccessWatcher = this;
    TVegtableSources sources;
    sources.VegTable = edtVegTable->text().trimmed();
    sources.AddVegTables = edtAddVegTable->text();
    sources.ProjectFormat = ProjectFormat();
    sources.Shapefile = edtShapefile->text().trimmed();
    sources.AccessDatabase = edtAccessDb->text().trimmed();
    sources.ProjectWorkbook = _excelfile;
    TWorkbook workbook;
    try {
        workbook = import.Build(sources);
        // Pressed after the last table was read: nothing is written all the same.
        if (FStopRequested)
            throw EAccessReadStopped();
    } catch (const EAccessReadStopped &) {
        // Stopping ends the save without an error box, and the stopped message stays once TSaving
        // ends.
        saving.Afterwards = StoppedMessage;
        return false;
    } catch (const std::exception &e) {
        ShowRemarks(import.Remarks());
        ShowError(ErrorText(e));
        return false;
    }
    // From here the save runs to its end: the files are written whole or not at all.
    ShowReadingRow(false);
    ShowRemarks(import.Remarks());
    return SaveProjectFiles(workbook, _excelfile, projectFile, nullptr);
}

bool TformKorvalenOpenProject::SaveProjectFiles(const TWorkbook &workbook, const QString &_excelfile,
                                                const QString &projectFile, const std::function<void()> &afterWorkbook)
{
    // The project file goes first; should a later step fail, what was written is taken back, so
    // no project is left without its workbook or its shapefile.
    std::unique_ptr<TFileBefore> projectBefore;
    std::unique_ptr<TFileBefore> workbookBefore;
    try {
        // The old contents are read before anything is written, so a file that cannot be read
        // stops the save with nothing changed.
        if (!projectFile.isEmpty())
            projectBefore = std::make_unique<TFileBefore>(projectFile);
        // The workbook is kept for restoring only when a step follows it that can fail.
        if (afterWorkbook)
            workbookBefore = std::make_unique<TFileBefore>(_excelfile);
        if (!projectFile.isEmpty())
            WriteProjectFile(projectFile);
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
        return false;
    }
    try {
        // The workbook is saved first, then afterWorkbook runs. A failure of afterWorkbook
        // restores the workbook, and any failure in this block restores the project file.
        TVegtableImport::Save(workbook, _excelfile);
        try {
            if (afterWorkbook)
                afterWorkbook();
        } catch (...) {
            // workbookBefore exists here, because it was made whenever afterWorkbook is set.
            workbookBefore->Restore();
            throw;
        }
    } catch (const std::exception &e) {
        if (projectBefore)
            projectBefore->Restore();
        ShowError(ErrorText(e));
        return false;
    }
    // KorvalenVegTable is set only after every file has been written. Uitvoeren checks that this
    // workbook exists.
    KorvalenVegTable = _excelfile;
    return true;
}

void TformKorvalenOpenProject::ClearRemarks(bool oneColumn)
{
    // The column layout is set first, so the emptied grid already has the widths of the coming
    // remarks.
    FOneRemarkColumn = oneColumn;
    SizeRemarkColumns();
    FRemarks.BeginUpdate();
    FRemarks.SetRowCount(1);
    FRemarks.EndUpdate();
}

void TformKorvalenOpenProject::ShowRemarks(const std::vector<TSpeciesRemark> &remarks, bool showPage)
{
    FRemarks.BeginUpdate();
    FRemarks.SetRowCount(1);
    FRemarks.SetRowCount(int(remarks.size()) + 1);
    for (size_t i = 0; i < remarks.size(); ++i) {
        const int row = int(i) + 1;
        FRemarks.SetCells(0, row, remarks[i].Table);
        FRemarks.SetCells(1, row, remarks[i].Reference);
        // A remark longer than its column is read in full from its hint.
        if (!remarks[i].Table.isEmpty())
            FRemarks.EditAttr(0, row).Comment = remarks[i].Table;
        if (!remarks[i].Reference.isEmpty())
            FRemarks.EditAttr(1, row).Comment = remarks[i].Reference;
    }
    FRemarks.EndUpdate();
    // The remarks page comes to the front only when asked, and only when there is a remark to
    // show.
    if (showPage && !remarks.empty())
        PageControl->setCurrentWidget(tabOpmerkingen);
}

void TformKorvalenOpenProject::ShowPackageRemarks(const QStringList &remarks)
{
    std::vector<TSpeciesRemark> rows;
    // Each remark of the package fills the first column. The second column stays empty, as
    // ClearRemarks(true) gave it no width.
    for (const QString &remark : remarks)
        rows.push_back({remark, QString()});
    // The package's remarks wait on their page; the dialog stays where it is.
    ShowRemarks(rows, false);
}

// --- the run step --------------------------------------------------------------------------------

void TformKorvalenOpenProject::actExecuteExecute()
{
    // The workbook checked is the one the main window will load.
    const QString workbook = KorvalenVegTable.isEmpty()
                                 ? QDir(FMyDocumentsPath()).filePath(edtProjectName->text().trimmed() + QStringLiteral(".xlsx"))
                                 : KorvalenVegTable;
    // KorvalenVegTable stays empty until a save or the read of an existing project sets it. In
    // that case the message names the workbook that the project name would give.
    if (KorvalenVegTable.isEmpty() || !QFileInfo(KorvalenVegTable).isFile()) {
        ShowError(QStringLiteral("Bestand '") + NativePath(workbook) + QStringLiteral("' niet aangetroffen"));
        return;
    }
    const QString shapefile = edtShapefile->text().trimmed();
    // An empty shapefile passes. A named one must be an existing file.
    if (!shapefile.isEmpty() && !QFileInfo(shapefile).isFile()) {
        ShowError(QStringLiteral("Bestand '") + shapefile + QStringLiteral("' niet aangetroffen"));
        return;
    }

    LandscapeIdx = cmxLandscape->currentIndex();
    Project = edtProjectName->text();
    // The shapefile handed on depends on the format. Format 1 hands on none.
    switch (ProjectFormat()) {
    case 0:
    case 3:
        Shapefile = edtShapefile->text();
        break;
    case 2: {
        const QFileInfo info(KorvalenVegTable);
        // In format 2 the shapefile lies beside the workbook and takes its base name, so
        // 'gebied.xlsx' gives 'gebied.shp' in the same folder.
        Shapefile = QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".shp"));
        break;
    }
    default:
        Shapefile.clear();
        break;
    }
    // Execute tells the caller to open the project. Result reports it along with the fields set
    // above.
    Execute = true;
    accept();
}

// --- the caller's side ---------------------------------------------------------------------------

void PrepareOpenProjectDialog(TformKorvalenOpenProject &dialog, const TProjectDialogRequest &request)
{
    dialog.New = request.New;
    // Only an existing project takes a project file. FormShow reads it on the first show.
    if (!request.New)
        dialog.KorvalenProjectFile = request.KorvalenProjectFile;
    // A new project from a given table starts in the ZORV-GeoPackage format and is named after the
    // file, so 'gebied.gpkg' gives the name 'gebied'.
    if (request.New && !request.Vegtable.isEmpty()) {
        dialog.edtProjectName->setText(QFileInfo(request.Vegtable).completeBaseName());
        dialog.edtVegTable->setText(request.Vegtable);
        // SetItemIndex emits Clicked, so the input label already reads as a GeoPackage when the
        // dialog opens.
        dialog.radGrpProject->SetItemIndex(2);
    }
}

TProjectDialogResult RunOpenProjectDialog(const TProjectDialogRequest &request)
{
    // Without a database no dialog is shown, and a default result comes back.
    if (!request.Database)
        return TProjectDialogResult();
    // Without a folder function, the home folder with a trailing '/' is used.
    const std::function<QString()> folder = request.MyDocumentsPath
                                                ? request.MyDocumentsPath
                                                : std::function<QString()>([] { return QDir::homePath() + QLatin1Char('/'); });
    // Centred on the window it is opened from, and on top of it.
    TformKorvalenOpenProject dialog(*request.Database, folder, DialogOwner());
    PrepareOpenProjectDialog(dialog, request);
    // exec runs the dialog modally. Result is read once it returns, whether accepted or not, and
    // Execute stays false unless Uitvoeren succeeded.
    dialog.exec();
    return dialog.Result();
}
