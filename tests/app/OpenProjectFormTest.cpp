// The project dialog " Korvalenproject", driven without a user: its controls and enable rules,
// the input checks, the save step (project file and workbook, nothing half-written), the run step,
// the reading of an existing project, the modal road through RunOpenProjectDialog, and the
// session's road to a new project through an injected dialog.

#include "VegtableFixture.h"

#include "KorvalenOpenProjectForm.h"
#include "KorvalenProjectFile.h"
#include "KorvalenProjectSession.h"
#include "PaintCounter.h"
#include "StringGridModel.h"
#include "StringGridView.h"
#include "WorkbookPassword.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>

using namespace VegtableFixture;

namespace {

// Nobody answers a modal dialog in this test program. Every session without a dialog of its own
// (the main window's tests open existing projects through theirs) gets one that drives the real
// dialog unshown, as a user who opens a project and presses Uitvoeren at once, and who closes
// the dialog of a new project straight away.
const bool UnattendedProjectDialog = [] {
    // Runs once, during static initialization, because it is the initializer of the constant
    // below. From then on, every session without a dialog of its own uses this lambda. It handles
    // only an existing project with a database and never shows the form, so no modal loop waits
    // for a user.
    TProjectSession::DefaultProjectDialog() = [](const TProjectDialogRequest &request) {
        // A new project, or a request without a database to build the form over, returns a
        // default-constructed result at once, as a closed dialog would. The session tests treat
        // such a result as "load nothing".
        if (request.New || !request.Database)
            return TProjectDialogResult();
        // The real form is built over the request's database and folder function, exactly as
        // RunOpenProjectDialog would build it, but it is never shown.
        TformKorvalenOpenProject form(*request.Database, request.MyDocumentsPath);
        form.New = false;
        form.KorvalenProjectFile = request.KorvalenProjectFile;
        // FormShow reads the project file. The run step is taken only when FormShow returns true,
        // so an unreadable file returns the form's result without running.
        if (form.FormShow())
            form.actExecuteExecute();
        return form.Result();
    };
    // The returned value only gives the constant something to hold; the work is the assignment
    // above.
    return true;
}();

// Reads the whole file in one go. A file that cannot be opened gives an empty array, so tests
// compare absent files with QByteArray().
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Also keeps the filter of every file choice.
class TChooserRecorder : public TRecordingInteraction
{
public:
    // The filters in the order the dialog asked for files. Tests clear this list before each click
    // they check.
    QStringList Filters;
    // Records the filter first and then hands over to the base class, which supplies the queued
    // answer. A cancelled choice is therefore still recorded as one chooser opened.
    QString chooseOpenFile(const QString &caption, const QString &folder, const QString &filter) override
    {
        Filters << filter;
        return TRecordingInteraction::chooseOpenFile(caption, folder, filter);
    }
};

// A projects folder beside the fixture's reference database, and dialogs over both.
class TDialogProject : public TImportProject
{
public:
    // The projects folder lives inside the fixture's directory Dir, beside the sources written
    // with PathOf. Files() therefore lists only what the dialog itself wrote.
    TDialogProject()
    {
        Folder = Dir.filePath(QStringLiteral("Projecten"));
        // Created up front: the save step writes into it, and tests expect an existing, empty
        // folder before the first save.
        QDir().mkpath(Folder);
    }

    // Each call builds a new form over the same database and folder, so a test can hold one form
    // that saves and another that reopens. The folder function appends the slash; the session test
    // later checks that same Folder + "/" form.
    std::unique_ptr<TformKorvalenOpenProject> MakeForm(bool isNew = true, const QString &projectFile = QString())
    {
        auto form = std::make_unique<TformKorvalenOpenProject>(*Db, [this] { return Folder + QLatin1Char('/'); });
        form->New = isNew;
        form->KorvalenProjectFile = projectFile;
        // FormShow runs here as the dialog's show step would, reading KorvalenProjectFile when
        // isNew is false. Its result is dropped, so the unreadable-file test builds its form by
        // hand.
        form->FormShow();
        return form;
    }

    // A definition of format 1 with the main table as ";"-separated Windows-1252 text.
    void Fill(TformKorvalenOpenProject &form, const QString &name = QStringLiteral("Heide"),
              const TTable &table = MainTable())
    {
        // The source table goes beside the projects folder, not into it. Only the .korvalen and
        // .xlsx files made by the save step show up in Files().
        const QString path = PathOf(QStringLiteral("opnamen.csv"));
        // The table is written with ";" as the separator, matching the CSV format the dialog reads
        // for format 1.
        WriteText(path, table, QLatin1Char(';'));
        // Item 1, "Vegetatietabel zonder kaart", disables the shapefile and Access edits, so they
        // need no values for a valid definition.
        form.radGrpProject->SetItemIndex(1);
        form.edtProjectName->setText(name);
        form.edtVegTable->setText(path);
        // A landscape is required for a terrestrial project to be saved. The round-trip and modal
        // tests expect index 1 back after reopening.
        form.cmxLandscape->setCurrentIndex(1);
    }

    QString InFolder(const QString &name) const { return QDir(Folder).filePath(name); }
    // Hidden entries are listed too, so a dot-file left behind by a failed save would make the
    // folder non-empty. Entries are sorted by name, so expectations list files alphabetically.
    QStringList Files() const { return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); }
    // Texts of the recorded interactions of one kind, such as "warning", "error", "ask" or
    // "cursor", in the order they happened.
    QStringList Calls(const QString &kind) const
    {
        QStringList texts;
        for (const auto &call : Ui.Calls)
            if (call.Kind == kind)
                texts << call.Text;
        return texts;
    }

    QString Folder;
};

// The enabled states of the three actions as one value, so one assertion checks all three and a
// failure prints them together.
struct TEnableState
{
    bool Save, Execute, Reload;
    bool operator==(const TEnableState &o) const { return Save == o.Save && Execute == o.Execute && Reload == o.Reload; }
};
// Without this printer, GoogleTest would show a failing TEnableState as raw bytes.
std::ostream &operator<<(std::ostream &os, const TEnableState &s)
{
    return os << "save " << s.Save << ", execute " << s.Execute << ", reload " << s.Reload;
}
// Reads the actions. The start-state test separately checks that the three buttons are disabled as
// well.
TEnableState Enabled(const TformKorvalenOpenProject &form)
{
    return {form.actSave->isEnabled(), form.actExecute->isEnabled(), form.actReload->isEnabled()};
}

// The button captions of a radio group in index order, so the whole list is compared in one
// assertion.
QStringList Items(const TRadioGroup *group)
{
    QStringList items;
    for (int i = 0; i < group->Count(); ++i)
        items << group->Button(i)->text();
    return items;
}

} // namespace

// --- controls and enable rules ----------------------------------------------------------------

TEST(OpenProjectFormControls, CaptionsItemsAndStartState)
{
    TDialogProject project;
    auto form = project.MakeForm();
    TformKorvalenOpenProject &f = *form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" Korvalenproject"));
    EXPECT_EQ(f.objectName(), QStringLiteral("formKorvalenOpenProject"));
    // The masked window type must be exactly Qt::Tool. Comparing under Qt::WindowType_Mask matters
    // because Qt::Tool shares bits with other window types.
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // The height is fixed at 430 by equal minimum and maximum; only a minimum is set for the
    // width.
    EXPECT_EQ(f.minimumHeight(), 430);
    EXPECT_EQ(f.maximumHeight(), 430);
    EXPECT_EQ(f.minimumWidth(), 600);

    ASSERT_EQ(f.PageControl->count(), 2);
    EXPECT_EQ(f.PageControl->tabText(0), QStringLiteral("Instellingen"));
    EXPECT_EQ(f.PageControl->tabText(1), QStringLiteral("Opmerkingen"));
    EXPECT_EQ(f.PageControl->currentWidget(), f.tabInstellingen);

    EXPECT_EQ(f.radGrpEcosysteem->title(), QStringLiteral("Ecosysteem"));
    EXPECT_EQ(Str(Items(f.radGrpEcosysteem)), Str((QStringList{"Terrestrisch", "Aquatisch (beta versie)"})));
    EXPECT_EQ(f.radGrpEcosysteem->ItemIndex(), 0);
    EXPECT_EQ(f.radGrpProject->title(), QStringLiteral("Projectformat"));
    EXPECT_EQ(Str(Items(f.radGrpProject)),
              Str((QStringList{"Digitale Standaard", "Vegetatietabel zonder kaart", "ZORV-GeoPackage", "Vrij formaat"})));
    EXPECT_EQ(f.radGrpProject->ItemIndex(), 0);
    EXPECT_EQ(f.EcoSystem, TEcoSystem::esTerrestrisch);

    QStringList labels;
    // Each field's caption is found through the label whose buddy it is. The expected list
    // therefore also proves every label is linked to the right field, in field order.
    for (QWidget *field : std::initializer_list<QWidget *>{f.edtProjectName, f.edtVegTable, f.edtAddVegTable,
                                                           f.cmxLandscape, f.edtShapefile, f.edtAccessDb})
        for (const QLabel *label : f.tabInstellingen->findChildren<QLabel *>())
            if (label->buddy() == field)
                labels << label->text();
    EXPECT_EQ(Str(labels), Str((QStringList{"Projectnaam", "Opnamentabel", "Aanvullende opnamentabel(len)", "Landschapstype",
                                   "Shapefile (vlakken)", "MS Access-database"})));
    QStringList landscapes;
    for (int i = 0; i < f.cmxLandscape->count(); ++i)
        landscapes << f.cmxLandscape->itemText(i);
    EXPECT_EQ(Str(landscapes), Str((QStringList{"Zuid-Limburg", "Hogere zandgronden", "Kalkarme duinen",
                                       "Kalkhoudende klei uiterwaarden/Flevopolder", "Kalkrijke duinen",
                                       "Laagveen en veenweide", "Ontkalkte delen rivier- en zeeklei"})));
    // No landscape is chosen at the start (-1), which keeps saving off for a terrestrial project
    // until one is picked.
    EXPECT_EQ(f.cmxLandscape->currentIndex(), -1);
    for (QLineEdit *edit : {f.edtProjectName, f.edtVegTable, f.edtAddVegTable, f.edtShapefile, f.edtAccessDb})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();

    // Cells takes the column first, then the row. With one row, row 0 holds only the two column
    // captions.
    EXPECT_EQ(f.Opmerkingen().RowCount(), 1);
    EXPECT_EQ(f.Opmerkingen().Cells(0, 0), QStringLiteral("Invoertabel"));
    EXPECT_EQ(f.Opmerkingen().Cells(1, 0), QStringLiteral("KORVALEN database"));

    EXPECT_EQ(f.btnSave->text(), QStringLiteral("Opslaan"));
    EXPECT_EQ(f.btnReload->text(), QStringLiteral("Herladen"));
    EXPECT_EQ(f.btnExecute->text(), QStringLiteral("Uitvoeren"));
    // With an empty definition none of save, run or reload is possible.
    EXPECT_EQ(Enabled(f), (TEnableState{false, false, false}));
    for (QPushButton *b : {f.btnSave, f.btnReload, f.btnExecute})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(f.lblMessage->text().isEmpty());
    EXPECT_TRUE(f.lblMessage->font().bold());
    EXPECT_EQ(f.lblMessage->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_FALSE(f.Changed());
    EXPECT_FALSE(f.Execute);

    // Shown, the two remark columns share the grid's width.
    f.show();
    f.PageControl->setCurrentWidget(f.tabOpmerkingen);
    QApplication::processEvents();
    // Each remark column gets half the viewport width less 5 pixels; a 500-pixel viewport, for
    // example, gives 245. The check that it exceeds 200 keeps a zero-sized grid from making both
    // equalities hold trivially.
    const int half = f.gridOpmerkingen->viewport()->width() / 2 - 5;
    EXPECT_GT(half, 200);
    EXPECT_EQ(f.Opmerkingen().ColWidth(0), half);
    EXPECT_EQ(f.Opmerkingen().ColWidth(1), half);
    f.hide();
}

TEST(OpenProjectFormControls, DestroyedWhileItsRemarksAreShown)
{
    // The remarks grid's viewport still sends events while the grid is destroyed; the dialog
    // must no longer look at them then (the checked build, with UndefinedBehaviorSanitizer,
    // stops at a call into the half-destroyed grid).
    TDialogProject project;
    auto form = project.MakeForm();
    form->show();
    form->PageControl->setCurrentWidget(form->tabOpmerkingen);
    QApplication::processEvents();
    // After a resize the columns must follow the new viewport width, so the event handling is live
    // just before destruction.
    form->resize(form->width() + 40, form->height() + 30);
    QApplication::processEvents();
    const int half = form->gridOpmerkingen->viewport()->width() / 2 - 5;
    EXPECT_EQ(form->Opmerkingen().ColWidth(0), half);
    // The form is destroyed while visible on the remarks page. The processEvents afterwards
    // delivers whatever the teardown left queued.
    form.reset();
    QApplication::processEvents();
}

TEST(OpenProjectFormEnable, SaveRunAndReloadFollowTheDefinition)
{
    struct TCase
    {
        const char *Name;
        int Format;
        // Name labels the trace; Name_ is the project name typed into the dialog.
        QString Name_, Table, Shapefile, Access;
        int Landscape;
        int Eco;
        TEnableState Expected; // with unsaved edits
    };
    // In every case run stays off because the edits are unsaved. Reload is off whenever save is,
    // and also for a table ending in ".XLSX": the extension is matched without regard to case, and
    // a new project's workbook table has no sources to reload.
    const TCase cases[] = {
        {"format 1 complete", 1, "Heide", "t.csv", "", "", 2, 0, {true, false, true}},
        {"blank name", 1, "   ", "t.csv", "", "", 2, 0, {false, false, false}},
        {"no table", 1, "Heide", "", "", "", 2, 0, {false, false, false}},
        {"terrestrial without landscape", 1, "Heide", "t.csv", "", "", -1, 0, {false, false, false}},
        {"aquatic without landscape", 1, "Heide", "t.csv", "", "", -1, 1, {true, false, true}},
        {"format 0 without Access database", 0, "Heide", "t.csv", "v.shp", "", 2, 0, {false, false, false}},
        {"format 0 complete", 0, "Heide", "t.csv", "v.shp", "k.mdb", 2, 0, {true, false, true}},
        {"format 3 needs no shapefile here", 3, "Heide", "t.csv", "", "", 2, 0, {true, false, true}},
        {"a new project's xlsx table: no reload", 1, "Heide", "t.XLSX", "", "", 2, 0, {true, false, false}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogProject project;
        auto form = project.MakeForm();
        // Format and ecosystem are set first, then the texts and landscape. The check reads the
        // state after all fields are filled.
        form->radGrpProject->SetItemIndex(c.Format);
        form->radGrpEcosysteem->SetItemIndex(c.Eco);
        form->edtProjectName->setText(c.Name_);
        form->edtVegTable->setText(c.Table);
        form->edtShapefile->setText(c.Shapefile);
        form->edtAccessDb->setText(c.Access);
        form->cmxLandscape->setCurrentIndex(c.Landscape);
        EXPECT_EQ(Enabled(*form), c.Expected);
        // A new project may change its table again, whatever its kind.
        EXPECT_TRUE(form->edtVegTable->isEnabled());
        EXPECT_TRUE(form->edtProjectName->isEnabled());
    }
}

TEST(OpenProjectFormEnable, FormatChoiceSetsTheInputCaptionAndTheMapEdits)
{
    struct TCase
    {
        int Format;
        QString Caption;
        bool Shapefile, Access;
    };
    // Formats 0 and 3 enable the shapefile edit, and only format 0 the Access edit. Only format 2
    // calls its input a GeoPackage.
    const TCase cases[] = {
        {0, "Vegetatietabel", true, true},
        {1, "Vegetatietabel", false, false},
        {2, "ZORV-GeoPackage", false, false},
        {3, "Vegetatietabel", true, false},
    };
    TDialogProject project;
    auto form = project.MakeForm();
    // Before any click the caption is "Opnamentabel"; the first click replaces it with the
    // format's own caption.
    EXPECT_EQ(form->labelInput->text(), QStringLiteral("Opnamentabel"));
    form->edtShapefile->setText(QStringLiteral("v.shp"));
    form->edtAccessDb->setText(QStringLiteral("k.mdb"));
    // All four formats are clicked in turn on one form, so each case also shows the edits turning
    // back on after being disabled by the previous one.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Format);
        // Clicked like a user would, through the button itself, and then checked by ItemIndex.
        form->radGrpProject->Button(c.Format)->click();
        EXPECT_EQ(form->radGrpProject->ItemIndex(), c.Format);
        EXPECT_EQ(form->labelInput->text(), c.Caption);
        EXPECT_EQ(form->edtShapefile->isEnabled(), c.Shapefile);
        EXPECT_EQ(form->edtAccessDb->isEnabled(), c.Access);
        // Disabling keeps the text.
        EXPECT_EQ(form->edtShapefile->text(), QStringLiteral("v.shp"));
        EXPECT_EQ(form->edtAccessDb->text(), QStringLiteral("k.mdb"));
    }
}

TEST(OpenProjectFormEnable, AquaticClearsTheLandscapeAndSavesMinusOne)
{
    TDialogProject project;
    auto form = project.MakeForm();
    form->cmxLandscape->setCurrentIndex(3);
    ASSERT_TRUE(form->Changed()); // the user's choice of landscape

    // A second, untouched form is used so the ecosystem switch is seen on its own, without the
    // landscape change above.
    auto fresh = project.MakeForm();
    fresh->radGrpEcosysteem->Button(1)->click();
    EXPECT_EQ(fresh->EcoSystem, TEcoSystem::esAquatisch);
    EXPECT_FALSE(fresh->cmxLandscape->isEnabled());
    EXPECT_FALSE(fresh->Changed()); // the ecosystem alone is no change of the definition
    fresh->radGrpEcosysteem->Button(0)->click();
    EXPECT_EQ(fresh->EcoSystem, TEcoSystem::esTerrestrisch);
    EXPECT_TRUE(fresh->cmxLandscape->isEnabled());

    // Fill picks landscape 1. Switching to aquatic must clear it to -1 and still allow saving,
    // because an aquatic project needs no landscape.
    project.Fill(*form);
    form->radGrpEcosysteem->Button(1)->click();
    EXPECT_EQ(form->cmxLandscape->currentIndex(), -1);
    EXPECT_EQ(Enabled(*form), (TEnableState{true, false, true}));
    form->SaveProject();
    const QStringList lines = QString::fromUtf8(FileBytes(project.InFolder(QStringLiteral("Heide.korvalen")))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[3], QStringLiteral("pH\t-1"));
    EXPECT_EQ(lines[7], QStringLiteral("Ecosysteem\t1"));
    // The run step hands over the cleared landscape and the aquatic ecosystem just as they were
    // saved.
    form->actExecuteExecute();
    EXPECT_EQ(form->LandscapeIdx, -1);
    EXPECT_EQ(form->EcoSystem, TEcoSystem::esAquatisch);
}

// --- file choosers and input checks ----------------------------------------------------------

TEST(OpenProjectFormChoosers, FiltersByEditAndFormatAndAppendingForAdditionalTables)
{
    TDialogProject project;
    TChooserRecorder ui;
    TScopedInteraction scope(ui);
    auto form = project.MakeForm();
    struct TCase
    {
        const char *Name;
        int Format;
        // A pointer to member selects which edit of the form each case drives, so one loop covers
        // the table, shapefile and Access edits.
        QLineEdit *TformKorvalenOpenProject::*Edit;
        QString Filter;
    };
    const TCase cases[] = {
        {"table", 1, &TformKorvalenOpenProject::edtVegTable,
         "Delimited table (*.csv);;Excel file 2010-2019 (*.xlsx);;Excel file 97-2007 (*.xls)"},
        {"package", 2, &TformKorvalenOpenProject::edtVegTable, "GeoPackage (*.gpkg);;GeoPackage (*.zip)"},
        {"shapefile", 0, &TformKorvalenOpenProject::edtShapefile, "Shapefile (*.shp)"},
        {"Access", 0, &TformKorvalenOpenProject::edtAccessDb,
         "Access database 2000-2003 (*.mdb);;Access 2007-2016 (*.accdb)"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QLineEdit *edit = (*form).*c.Edit;
        // The format is set before the click, because the table edit's filter depends on it:
        // format 1 offers tables and format 2 packages.
        form->radGrpProject->SetItemIndex(c.Format);
        edit->setText(QStringLiteral("oud"));
        ui.Filters.clear();
        // A single empty answer stands for a cancelled chooser; the edit must keep "oud".
        ui.FileAnswers = {QString()};
        // edtButtonClick takes the edit whose button was pressed and opens the chooser with the
        // filter for that edit and the current format.
        form->edtButtonClick(edit);
        EXPECT_EQ(Str(ui.Filters), Str(QStringList{c.Filter}));
        EXPECT_EQ(edit->text(), QStringLiteral("oud")); // cancelled
        ui.FileAnswers = {QStringLiteral("/data/gekozen.x")};
        form->edtButtonClick(edit);
        EXPECT_EQ(edit->text(), QStringLiteral("/data/gekozen.x"));
    }

    ui.Filters.clear();
    // Three queued answers for three triggers: two files, then a cancel.
    ui.FileAnswers = {QStringLiteral("/data/a.csv"), QStringLiteral("/data/b.xlsx"), QString()};
    // Text of only spaces counts as empty, so the first choice replaces it instead of being
    // appended after a separator.
    form->edtAddVegTable->setText(QStringLiteral("  "));
    form->btnAddVegTable->trigger();
    EXPECT_EQ(form->edtAddVegTable->text(), QStringLiteral("/data/a.csv"));
    // A trailing blank is added to show that the text is trimmed before ";" and the next path are
    // appended, giving "/data/a.csv;/data/b.xlsx".
    form->edtAddVegTable->setText(form->edtAddVegTable->text() + QStringLiteral(" "));
    form->btnAddVegTable->trigger();
    EXPECT_EQ(form->edtAddVegTable->text(), QStringLiteral("/data/a.csv;/data/b.xlsx"));
    // The third answer is empty, a cancel, so the list stays unchanged.
    form->btnAddVegTable->trigger();
    EXPECT_EQ(form->edtAddVegTable->text(), QStringLiteral("/data/a.csv;/data/b.xlsx"));
    // Additional tables always use the table filter, even though format 0 is still selected from
    // the last case above.
    const QString table = TformKorvalenOpenProject::TableFilter();
    EXPECT_EQ(Str(ui.Filters), Str((QStringList{table, table, table})));
}

TEST(OpenProjectFormValidate, EveryMissingFileGetsItsOwnWarningAndNothingIsWritten)
{
    struct TCase
    {
        const char *Name;
        int Format;
        QString Table, Additional, Shapefile, Access;
        QStringList Warnings; // %1: the fixture's folder
    };
    // "%1" is replaced with the fixture's directory by the lambda in(), so the cases can be
    // written before that directory exists.
    const QString d = QStringLiteral("%1/");
    // Only er.csv exists. In the first case the ";;" leaves an empty part that brings no warning,
    // and weg.shp is not checked because format 1 has no map. The second case warns for both map
    // sources, and the third for both packages, whatever the case of the extension.
    const TCase cases[] = {
        {"table and one additional part, empty part skipped", 1, d + "weg.csv", d + "er.csv;;" + d + "weg2.csv",
         d + "weg.shp", "",
         {"Bestand '" + d + "weg.csv' niet aangetroffen!", "Bestand '" + d + "weg2.csv' niet aangetroffen!"}},
        {"map sources of format 0", 0, d + "er.csv", "", d + "weg.shp", d + "weg.mdb",
         {"Bestand '" + d + "weg.shp' niet aangetroffen!", "Bestand '" + d + "weg.mdb' niet aangetroffen!"}},
        {"packages", 2, d + "weg.gpkg", d + "weg.ZIP", "", "",
         {"GeoPackage '" + d + "weg.gpkg' niet aangetroffen!", "GeoPackage '" + d + "weg.ZIP' niet aangetroffen!"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogProject project;
        const QString dir = project.Dir.path();
        WriteText(project.PathOf(QStringLiteral("er.csv")), MainTable(), QLatin1Char(';'));
        auto form = project.MakeForm();
        form->radGrpProject->SetItemIndex(c.Format);
        form->edtProjectName->setText(QStringLiteral("Heide"));
        const auto in = [&dir](QString text) { return text.replace(QLatin1String("%1"), dir); };
        form->edtVegTable->setText(in(c.Table));
        form->edtAddVegTable->setText(in(c.Additional));
        form->edtShapefile->setText(in(c.Shapefile));
        form->edtAccessDb->setText(in(c.Access));
        form->cmxLandscape->setCurrentIndex(0);
        // The check returns false and warns once per missing file, in the order of the fields.
        EXPECT_FALSE(form->ValidateInputFiles());
        QStringList expected;
        for (const QString &w : c.Warnings)
            expected << in(w);
        EXPECT_EQ(Str(project.Calls(QStringLiteral("warning"))), Str(expected));

        // The save step runs the same check first and stops before writing anything. The result is
        // the same warnings again, an empty folder, and a definition that is still unsaved.
        project.Ui.Clear();
        form->SaveProject();
        EXPECT_EQ(Str(project.Calls(QStringLiteral("warning"))), Str(expected));
        EXPECT_TRUE(project.Files().isEmpty());
        EXPECT_TRUE(form->Changed());
    }
}

TEST(OpenProjectFormNames, AProjectNameIsOnePlainFileName)
{
    struct TCase
    {
        QString Name;
        bool Valid;
    };
    // Valid names may have surrounding spaces, non-ASCII letters and dots inside. Invalid ones are
    // only dots, start with a dot, contain a separator, a drive colon, a wildcard or a tab, or are
    // absolute paths.
    const TCase cases[] = {
        {"Heide", true},          {"  Heide 2024 (v2) ", true}, {QStringLiteral("Veluwé"), true},
        {"a..b", true},           {"..", false},                {".", false},
        {".verborgen", false},    {"../weg", false},            {"sub/heide", false},
        {"sub\\heide", false},    {"C:heide", false},           {"a*b", false},
        {"wat?", false},          {"tab\there", false},         {"/tmp/heide", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        TDialogProject project;
        // CheckProjectName returns the message for a bad name and an empty string for an
        // acceptable one. The folder is passed with its trailing slash.
        EXPECT_EQ(TformKorvalenOpenProject::CheckProjectName(c.Name, project.Folder + QLatin1Char('/')).isEmpty(),
                  c.Valid);
        if (c.Valid)
            continue;
        // The save step refuses it before anything is checked or written, here or elsewhere.
        auto form = project.MakeForm();
        // Fill writes the source table into Dir before the snapshot below, so the comparison
        // afterwards sees only what SaveProject itself would have added.
        project.Fill(*form, c.Name);
        const QStringList before = QDir(project.Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        form->SaveProject();
        // The warning quotes the name trimmed: " ../weg " would be shown as "../weg".
        const QString shown = c.Name.trimmed();
        EXPECT_EQ(Str(project.Calls(QStringLiteral("warning"))),
                  Str(QStringList{QStringLiteral("De projectnaam '%1' kan niet worden gebruikt.\nEen projectnaam is één "
                                             "bestandsnaam in de projectenfolder: zonder mappen, niet beginnend met een "
                                             "punt en zonder de tekens \\ / : * ? \" < > |")
                                  .arg(shown)}));
        EXPECT_TRUE(project.Files().isEmpty());
        EXPECT_EQ(Str(QDir(project.Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)), Str(before));
        // No overwrite question was asked, so the name was refused before any look at existing
        // files.
        EXPECT_EQ(project.Ui.Count(QStringLiteral("ask")), 0);
    }
}

// --- the save step ------------------------------------------------------------------------------

TEST(OpenProjectFormSave, ANewProjectFromACsvTableRoundTrips)
{
    TDialogProject project;
    auto form = project.MakeForm();
    // The spaces around the name are stripped for the file names but kept in the run step's
    // Project, as checked at the end.
    project.Fill(*form, QStringLiteral("  Heide "));
    ASSERT_TRUE(form->Changed());
    form->SaveProject();
    EXPECT_TRUE(project.Calls(QStringLiteral("error")).isEmpty()) << project.Calls(QStringLiteral("error")).join(" | ").toStdString();
    EXPECT_EQ(project.Ui.Count(QStringLiteral("ask")), 0);
    // Exactly two files result, the definition and its workbook, with nothing temporary left
    // beside them.
    EXPECT_EQ(Str(project.Files()), Str((QStringList{"Heide.korvalen", "Heide.xlsx"})));

    // The project file: eight lines by position, the empty map lines kept as lines.
    const QString projectFile = project.InFolder(QStringLiteral("Heide.korvalen"));
    // By position, the lines are: name, source table, additional tables, pH (landscape index 1),
    // Project (format 1), two empty map lines, and the ecosystem (0, terrestrial).
    EXPECT_EQ(QString::fromUtf8(FileBytes(projectFile)),
              QStringLiteral("Projectnaam\tHeide\r\nVegetatietabel\t%1\r\nAdditionele vegetatietabellen\t\r\n"
                             "pH\t1\r\nProject\t1\r\n\r\n\r\nEcosysteem\t0\r\n")
                  .arg(project.PathOf(QStringLiteral("opnamen.csv"))));
    EXPECT_EQ(form->KorvalenProjectFile, projectFile);
    const QString workbook = project.InFolder(QStringLiteral("Heide.xlsx"));
    // After saving, KorvalenVegTable points at the built workbook, no longer at the CSV source.
    EXPECT_EQ(form->KorvalenVegTable, workbook);
    // Sheet 1, read back with the workbook password, holds the table as the import made it.
    EXPECT_EQ(Str(Rows(LoadWorkbook(workbook, WorkbookPassword()).Sheet(1))), Str(MainTableImported()));

    // The remarks, and the page that shows them.
    const TStringGrid &remarks = form->Opmerkingen();
    // Three rows: the caption row and two remarks. Row 1 names the table with an empty second
    // column, and row 2 pairs the input spelling with the database spelling of one species.
    ASSERT_EQ(remarks.RowCount(), 3);
    EXPECT_EQ(remarks.Cells(0, 1), MainTableRemarks()[0].Table);
    EXPECT_EQ(remarks.Cells(1, 1), QString());
    EXPECT_EQ(remarks.Cells(0, 2), QStringLiteral("Erica tetralix"));
    EXPECT_EQ(remarks.Cells(1, 2), QStringLiteral("Erica Tetralix"));
    // A save that produces remarks brings the remarks page forward.
    EXPECT_EQ(form->PageControl->currentWidget(), form->tabOpmerkingen);
    EXPECT_TRUE(form->lblMessage->text().isEmpty());
    // The cursor calls come as one pair around the save: 1, then 0.
    EXPECT_EQ(Str(project.Calls(QStringLiteral("cursor"))), Str((QStringList{"1", "0"})));

    // Saved: run, not save; any edit turns that round again.
    EXPECT_FALSE(form->Changed());
    // Once saved and unchanged, run and reload are on and save is off. Editing the additional
    // tables, even to a single blank, counts as a change and turns save back on and run off.
    EXPECT_EQ(Enabled(*form), (TEnableState{false, true, true}));
    form->edtAddVegTable->setText(QStringLiteral(" "));
    EXPECT_EQ(Enabled(*form), (TEnableState{true, false, true}));
    form->edtAddVegTable->clear();

    // Reopened from the project file, the same definition comes back.
    auto reopened = project.MakeForm(false, projectFile);
    EXPECT_EQ(reopened->edtProjectName->text(), QStringLiteral("Heide"));
    EXPECT_EQ(reopened->edtVegTable->text(), project.PathOf(QStringLiteral("opnamen.csv")));
    EXPECT_EQ(reopened->cmxLandscape->currentIndex(), 1);
    EXPECT_EQ(reopened->radGrpProject->ItemIndex(), 1);
    EXPECT_EQ(reopened->KorvalenVegTable, workbook);

    // The run step hands over the name as typed and the workbook as saved.
    form->actExecuteExecute();
    EXPECT_TRUE(form->Execute);
    // Project is the name exactly as typed, spaces included, unlike the file names.
    EXPECT_EQ(form->Project, QStringLiteral("  Heide "));
    EXPECT_EQ(form->LandscapeIdx, 1);
    EXPECT_EQ(form->KorvalenVegTable, workbook);
    EXPECT_TRUE(form->Shapefile.isEmpty());
    EXPECT_EQ(form->EcoSystem, TEcoSystem::esTerrestrisch);
    // The run step accepts the dialog, so an exec() around it would return Accepted.
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST(OpenProjectFormSave, AnExistingProjectIsOverwrittenOnlyWhenTheUserSaysSo)
{
    struct TCase
    {
        const char *Name;
        bool ProjectFile, Workbook, Answer;
    };
    // Either existing file alone triggers the question, and only "Yes" lets the save write.
    const TCase cases[] = {
        {"both files, No", true, true, false},
        {"only the workbook, No", false, true, false},
        {"only the project file, No", true, false, false},
        {"both files, Yes", true, true, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogProject project;
        const QString projectFile = project.InFolder(QStringLiteral("Heide.korvalen"));
        const QString workbook = project.InFolder(QStringLiteral("Heide.xlsx"));
        if (c.ProjectFile)
            WriteBytes(projectFile, "oud project");
        if (c.Workbook)
            WriteBytes(workbook, "oude werkmap");
        auto form = project.MakeForm();
        project.Fill(*form);
        // One queued answer for the single overwrite question.
        project.Ui.YesNoAnswers = {c.Answer};
        form->SaveProject();
        EXPECT_EQ(Str(project.Calls(QStringLiteral("ask"))),
                  Str(QStringList{QStringLiteral("Een project onder de naam 'Heide' bestaat al. Overschrijven?")}));
        if (c.Answer) {
            EXPECT_FALSE(form->Changed());
            EXPECT_EQ(Str(Rows(LoadWorkbook(workbook, WorkbookPassword()).Sheet(1))), Str(MainTableImported()));
            EXPECT_TRUE(FileBytes(projectFile).startsWith("Projectnaam\tHeide"));
        } else {
            EXPECT_TRUE(form->Changed());
            // With "No" nothing is touched. Each file that existed keeps its bytes, and a missing
            // one is not created, so FileBytes returns an empty array for it.
            EXPECT_EQ(FileBytes(projectFile), c.ProjectFile ? QByteArray("oud project") : QByteArray());
            EXPECT_EQ(FileBytes(workbook), c.Workbook ? QByteArray("oude werkmap") : QByteArray());
            // The folder holds only the files the case wrote beforehand, so "No" left no partial
            // project.
            EXPECT_EQ(project.Files().size(), int(c.ProjectFile) + int(c.Workbook));
        }
    }
}

// Herladen builds the workbook anew from the sources: changes the user saved in it (sheets 3 to
// 5) go with the old one, and the question says so in a second line when there are any.
TEST(OpenProjectFormSave, ReloadingAWorkbookWithSavedChangesSaysTheyWillBeLost)
{
    const QString question = QStringLiteral("Een project onder de naam 'Heide' bestaat al. Overschrijven?");
    const QString lost = QStringLiteral("\nDe opgeslagen aanpassingen van dit project (indicatiewaarden, waarden per "
                                        "vegetatietype en verwijderde opnamen) gaan daarbij verloren.");
    struct TCase
    {
        const char *Name;
        std::function<void(TWorkbook &)> Change; // nullptr: the workbook as the dialog built it
        bool Answer;
        bool Warned;
    };
    // Empty sheets 3 to 5 count as no saved changes. A number on sheet 5 or on sheet 3 does count,
    // and adds the second line to the question.
    const TCase cases[] = {
        {"as built", nullptr, true, false},
        {"empty sheets 3 to 5", [](TWorkbook &w) { while (w.SheetCount() < 5) w.AddSheet(); }, true, false},
        {"a deleted plot, No", [](TWorkbook &w) { while (w.SheetCount() < 5) w.AddSheet(); w.Sheet(5).SetNumber(2, 1, 1); },
         false, true},
        {"indicator values, Yes",
         [](TWorkbook &w) {
             // Sheets are added until sheet 3 exists, because sheet numbers start at 1.
             while (w.SheetCount() < 3)
                 w.AddSheet();
             w.Sheet(3).SetNumber(1, 1, 0);
         },
         true, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogProject project;
        auto form = project.MakeForm();
        project.Fill(*form);
        form->SaveProject();
        const QString workbook = project.InFolder(QStringLiteral("Heide.xlsx"));
        if (c.Change) {
            // The change goes through LoadWorkbook and SaveWorkbook with the workbook password, so
            // the dialog reopens a valid workbook.
            TWorkbook saved = LoadWorkbook(workbook, WorkbookPassword());
            c.Change(saved);
            SaveWorkbook(saved, workbook, WorkbookPassword());
        }
        // Kept so the "No" case can show the workbook unchanged byte for byte.
        const QByteArray before = FileBytes(workbook);
        project.Ui.Clear();

        auto reopened = project.MakeForm(false, project.InFolder(QStringLiteral("Heide.korvalen")));
        // Reload is available because the saved definition's table is the CSV source, not a
        // workbook.
        ASSERT_TRUE(reopened->actReload->isEnabled());
        project.Ui.YesNoAnswers = {c.Answer};
        // Reload asks the same overwrite question as saving over an existing project, plus the
        // warning line when sheets 3 to 5 hold data.
        reopened->actReload->trigger();
        EXPECT_EQ(Str(project.Calls(QStringLiteral("ask"))), Str(QStringList{question + (c.Warned ? lost : QString())}));
        if (c.Answer)
            EXPECT_EQ(LoadWorkbook(workbook, WorkbookPassword()).SheetCount(), 1);
        else
            EXPECT_EQ(FileBytes(workbook), before);
    }
}

TEST(OpenProjectFormSave, ATableThatCannotBecomeAProjectLeavesTheFolderAsItWas)
{
    QStringList wide = {QStringLiteral("Calluna vulgaris"), QString()};
    // The species row spans 2 + 16381 + 2 = 16385 columns, which the message reads as 16381 plots.
    // That is one more than the 16380 plots that fit into an xlsx sheet's 16384 columns.
    for (int p = 0; p < 16381; ++p)
        wide << QString();
    wide << QStringLiteral("1001") << QStringLiteral("Struikhei");
    struct TCase
    {
        const char *Name;
        TTable Table;
        int Format;
        QString Message;
    };
    // Format 2 wants a package, so the CSV in the table field fails. Format 3 fails on
    // vlakken.xlsx, written below beside the shapefile, whose second data row has "x" as its
    // elmid.
    const TCase cases[] = {
        {"no marker row", {{"Releve nr", "", "1"}, {"Calluna vulgaris", "", "1", "1001", "Struikhei"}}, 1,
         QStringLiteral("Geen correcte vegetatietabel voor KORVALEN v2!")},
        {"too many plots", {{"_KORVALEN2_"}, wide}, 1,
         QStringLiteral("De tabel heeft 16381 opnamen en 16385 kolommen; een projectwerkmap (.xlsx) kan hooguit "
                        "16384 kolommen bevatten, dus hooguit 16380 opnamen.")},
        {"a package that is none", MainTable(), 2,
         QStringLiteral("'%1' is geen GeoPackage en geen zip-bestand met een GeoPackage.")},
        {"a free-format map whose workbook holds a row without element id", MainTable(), 3,
         QStringLiteral("elmid moet een getal zijn en niet groter dan 2147483647")},
    };
    for (const TCase &c : cases) {
        // Each case runs on an empty folder and over an existing project answered "Yes". This
        // shows that a failure after the overwrite question still leaves the old files as they
        // were.
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (existing ? ", over an existing project" : ", new"));
            TDialogProject project;
            if (existing) {
                WriteBytes(project.InFolder(QStringLiteral("Heide.korvalen")), "oud project");
                WriteBytes(project.InFolder(QStringLiteral("Heide.xlsx")), "oude werkmap");
            }
            auto form = project.MakeForm();
            project.Fill(*form, QStringLiteral("Heide"), c.Table);
            // Set after Fill, which chooses format 1.
            form->radGrpProject->SetItemIndex(c.Format);
            const QString shapefile = project.PathOf(QStringLiteral("vlakken.shp"));
            form->edtShapefile->setText(shapefile);
            // Used only by the format 3 case. It is written for every case so they all share one
            // setup.
            WriteXlsx(project.PathOf(QStringLiteral("vlakken.xlsx")),
                      {{"elmid", "Vegetatietype", "Bedekking_num"}, {"1", "T1", "60"}, {"x", "T2", "40"}});
            project.Ui.YesNoAnswers = {true};
            form->SaveProject();
            const QStringList errors = project.Calls(QStringLiteral("error"));
            ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
            // A message may contain "%1", replaced by the table path as typed before the prefix
            // check.
            EXPECT_TRUE(errors.first().startsWith(QString(c.Message)
                                                      .replace(QLatin1String("%1"), form->edtVegTable->text())))
                << errors.first().toStdString();
            if (existing) {
                EXPECT_EQ(Str(project.Files()), Str((QStringList{"Heide.korvalen", "Heide.xlsx"})));
                EXPECT_EQ(FileBytes(project.InFolder(QStringLiteral("Heide.korvalen"))), QByteArray("oud project"));
                EXPECT_EQ(FileBytes(project.InFolder(QStringLiteral("Heide.xlsx"))), QByteArray("oude werkmap"));
            } else {
                EXPECT_TRUE(project.Files().isEmpty()) << project.Files().join(", ").toStdString();
            }
            // Nothing was saved: the definition can be saved again, not run.
            EXPECT_TRUE(form->Changed());
            EXPECT_EQ(Enabled(*form).Execute, false);
            // The workbook path stays empty because no workbook became the project.
            EXPECT_TRUE(form->KorvalenVegTable.isEmpty());
            EXPECT_TRUE(form->lblMessage->text().isEmpty());
        }
    }
}

TEST(OpenProjectFormSave, AWorkbookThatCannotBeWrittenTakesTheProjectFileBack)
{
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "earlier project file" : "no project file before");
        TDialogProject project;
        const QString projectFile = project.InFolder(QStringLiteral("Heide.korvalen"));
        // A folder where the workbook should go: the workbook cannot be written.
        ASSERT_TRUE(QDir().mkpath(project.InFolder(QStringLiteral("Heide.xlsx"))));
        if (earlier)
            WriteBytes(projectFile, "oud project");
        auto form = project.MakeForm();
        project.Fill(*form);
        project.Ui.YesNoAnswers = {true};
        form->SaveProject();
        const QStringList errors = project.Calls(QStringLiteral("error"));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen")
                                             .arg(project.InFolder(QStringLiteral("Heide.xlsx")))))
            << errors[0].toStdString();
        // Afterwards the project file is as it was before: absent if there was none, otherwise
        // with its old bytes. A failed workbook write therefore undoes the newly written
        // definition.
        EXPECT_EQ(QFileInfo::exists(projectFile), earlier);
        if (earlier) {
            EXPECT_EQ(FileBytes(projectFile), QByteArray("oud project"));
        }
        // The folder standing in for Heide.xlsx stays and is listed by Files(), hence that name in
        // both expectations.
        EXPECT_EQ(Str(project.Files()), Str(earlier ? (QStringList{"Heide.korvalen", "Heide.xlsx"}) : QStringList{"Heide.xlsx"}));
        EXPECT_TRUE(form->Changed());
    }
}

TEST(OpenProjectFormRemarks, TheGridHoldsTheRemarksOfTheLastCheckOnly)
{
    TDialogProject project;
    auto form = project.MakeForm();
    project.Fill(*form);
    form->SaveProject();
    ASSERT_EQ(form->Opmerkingen().RowCount(), 3);

    // A table whose species are all known: no remark is left from the check before.
    TTable known = MainTable();
    // Removing species 1005 and correcting the case of Erica Tetralix leaves no unknown species
    // and no spelling difference, so only the caption row remains.
    known.erase(known.begin() + 7); // 1005
    known[5][0] = QStringLiteral("Erica Tetralix");
    project.Fill(*form, QStringLiteral("Heide"), known);
    // "Yes" for the overwrite question, because Heide already exists from the first save.
    project.Ui.YesNoAnswers = {true};
    form->SaveProject();
    EXPECT_EQ(form->Opmerkingen().RowCount(), 1);
    EXPECT_EQ(form->Opmerkingen().Cells(0, 0), QStringLiteral("Invoertabel"));

    // More remarks than the grid once had rows.
    TTable many = {{"_KORVALEN2_"}};
    // 2500 species numbered 50000 to 52499, none of them in the database, give 2500 remarks plus
    // the caption row: 2501 rows.
    for (int i = 0; i < 2500; ++i)
        many.push_back({QStringLiteral("Soort %1").arg(i, 4, 10, QLatin1Char('0')), "", "1",
                        QString::number(50000 + i), "nl"});
    project.Fill(*form, QStringLiteral("Veel"), many);
    form->SaveProject();
    ASSERT_EQ(form->Opmerkingen().RowCount(), 2501);
    // Row 2500, the last one, is about the last species: number 52499, written with four digits as
    // "Soort 2499".
    EXPECT_EQ(form->Opmerkingen().Cells(0, 2500),
              QStringLiteral("Soortnummer 52499 (Soort 2499) komt niet voor in de KORVALEN-database"));

    // A save that fails clears them too.
    project.Fill(*form, QStringLiteral("Slecht"), {{"geen marker"}});
    // A table without the marker row makes the save fail, and the grid is still reset to its
    // caption row.
    form->SaveProject();
    EXPECT_EQ(form->Opmerkingen().RowCount(), 1);
}

// --- the run step and existing projects -------------------------------------------------------

TEST(OpenProjectFormRun, ChecksTheWorkbookItWillLoad)
{
    TDialogProject project;
    // A project kept outside the projects folder, opened from there.
    const QString elsewhere = project.PathOf(QStringLiteral("elders"));
    QDir().mkpath(elsewhere);
    // The project file lives in a folder of its own, outside the projects folder.
    const QString projectFile = QDir(elsewhere).filePath(QStringLiteral("Heide.korvalen"));
    TKorvalenProjectFile definition;
    definition.Projectnaam = QStringLiteral("Heide");
    definition.Vegetatietabel = QStringLiteral("t.csv");
    // pH 4 is the landscape index the run step reports as LandscapeIdx 4.
    definition.pH = 4;
    definition.Project = 1;
    definition.Write(projectFile);
    // WorkbookPath derives the workbook from the project file's own folder and name.
    const QString workbook = TKorvalenProjectFile::WorkbookPath(projectFile);
    WriteBytes(workbook, "werkmap");

    auto form = project.MakeForm(false, projectFile);
    form->actExecuteExecute();
    EXPECT_TRUE(project.Calls(QStringLiteral("error")).isEmpty());
    EXPECT_TRUE(form->Execute);
    EXPECT_EQ(form->KorvalenVegTable, workbook);
    EXPECT_EQ(form->LandscapeIdx, 4);

    // A workbook of that name in the projects folder does not stand in for a missing one.
    QFile::remove(workbook);
    WriteBytes(project.InFolder(QStringLiteral("Heide.xlsx")), "andere werkmap");
    auto again = project.MakeForm(false, projectFile);
    again->actExecuteExecute();
    EXPECT_EQ(Str(project.Calls(QStringLiteral("error"))), Str(QStringList{QStringLiteral("Bestand '%1' niet aangetroffen").arg(workbook)}));
    EXPECT_FALSE(again->Execute);
}

TEST(OpenProjectFormRun, ALeftOverShapefileMustExistEvenWithoutMap)
{
    TDialogProject project;
    auto form = project.MakeForm();
    project.Fill(*form);
    const QString shapefile = project.PathOf(QStringLiteral("weg.shp"));
    // Spaces around the path show that the run step trims it before checking whether the file
    // exists.
    form->edtShapefile->setText(QStringLiteral(" %1 ").arg(shapefile));
    // Saving does not check the shapefile, since format 1 has no map (as in the first validation
    // case). The run step checks it anyway.
    form->SaveProject();
    ASSERT_FALSE(form->Changed());
    form->actExecuteExecute();
    EXPECT_EQ(Str(project.Calls(QStringLiteral("error"))), Str(QStringList{QStringLiteral("Bestand '%1' niet aangetroffen").arg(shapefile)}));
    EXPECT_FALSE(form->Execute);

    WriteBytes(shapefile, "shp");
    form->actExecuteExecute();
    EXPECT_TRUE(form->Execute);
    // Even after the check passes, format 1 hands over no shapefile.
    EXPECT_TRUE(form->Shapefile.isEmpty()); // format 1 has no map
}

TEST(OpenProjectFormExisting, ReadsTheDefinitionAndLocksFormatAndEcosystem)
{
    struct TCase
    {
        const char *Name;
        QByteArray File; // %1 in it: the folder of the project
        int Format;
        int Landscape;
        TEcoSystem Eco;
        QString Caption;
        QString Shapefile; // handed over by the run step; %1 the folder
    };
    // The files use LF line ends. The second case has empty lines where the additional tables and
    // map fields go. The third has only seven lines, with no ecosystem line, and must read as
    // terrestrial. A package project hands over a shapefile named after the project in its folder,
    // %1/P.shp.
    const TCase cases[] = {
        {"Digitale Standaard",
         "Projectnaam\tP\nVegetatietabel\tt.csv\nAdditionele vegetatietabellen\ta.csv;b.csv\npH\t5\nProject\t0\n"
         "Shapefile\t%1/v.shp\nAccessdatabase\tk.mdb\nEcosysteem\t0\n",
         0, 5, TEcoSystem::esTerrestrisch, "Vegetatietabel", "%1/v.shp"},
        {"package, aquatic", "Projectnaam\tP\nVegetatietabel\tp.gpkg\n\npH\t-1\nProject\t2\n\n\nEcosysteem\t1\n", 2, -1,
         TEcoSystem::esAquatisch, "ZORV-GeoPackage", "%1/P.shp"},
        {"merged, seven lines", "Projectnaam\tP\nVegetatietabel\tt.csv\n\npH\t2\nProject\t3\nShapefile\t\n\n", 3, 2,
         TEcoSystem::esTerrestrisch, "Vegetatietabel", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogProject project;
        const QString projectFile = project.InFolder(QStringLiteral("P.korvalen"));
        // The placeholder becomes the projects folder, so the Digitale Standaard case points at
        // the v.shp written below.
        WriteBytes(projectFile, QString::fromUtf8(c.File).replace(QLatin1String("%1"), project.Folder).toUtf8());
        // The workbook and shapefile are written because the run step checks that they exist.
        WriteBytes(project.InFolder(QStringLiteral("P.xlsx")), "werkmap");
        WriteBytes(project.InFolder(QStringLiteral("v.shp")), "shp");
        auto form = project.MakeForm(false, projectFile);
        EXPECT_EQ(form->radGrpProject->ItemIndex(), c.Format);
        EXPECT_EQ(form->cmxLandscape->currentIndex(), c.Landscape);
        EXPECT_EQ(form->EcoSystem, c.Eco);
        EXPECT_EQ(form->labelInput->text(), c.Caption);
        // An existing project can no longer change its format or ecosystem.
        EXPECT_FALSE(form->radGrpProject->isEnabled());
        EXPECT_FALSE(form->radGrpEcosysteem->isEnabled());
        EXPECT_FALSE(form->Changed());
        EXPECT_TRUE(form->actExecute->isEnabled());
        form->actExecuteExecute();
        EXPECT_TRUE(form->Execute);
        EXPECT_EQ(form->Shapefile, QString(c.Shapefile).replace(QLatin1String("%1"), project.Folder));
        EXPECT_EQ(form->EcoSystem, c.Eco);
    }
}

TEST(OpenProjectFormExisting, AProjectWhoseTableIsAWorkbookKeepsItsSources)
{
    TDialogProject project;
    const QString projectFile = project.InFolder(QStringLiteral("Samen.korvalen"));
    TKorvalenProjectFile definition;
    definition.Projectnaam = QStringLiteral("Samen");
    // The definition's table is already the project workbook, so there are no sources behind it.
    definition.Vegetatietabel = project.InFolder(QStringLiteral("Samen.xlsx"));
    definition.pH = 1;
    definition.Project = 1;
    definition.Write(projectFile);
    WriteBytes(definition.Vegetatietabel, "werkmap");
    auto form = project.MakeForm(false, projectFile);
    for (QWidget *w : std::initializer_list<QWidget *>{form->edtProjectName, form->edtVegTable, form->edtAddVegTable,
                                                       form->cmxLandscape, form->edtShapefile})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // All source fields are locked, and reload is off without sources; only running remains.
    EXPECT_EQ(Enabled(*form), (TEnableState{false, true, false}));
}

TEST(OpenProjectFormExisting, AnUnreadableProjectFileIsReported)
{
    TDialogProject project;
    const QString projectFile = project.InFolder(QStringLiteral("weg.korvalen"));
    // Built by hand, because MakeForm discards FormShow's result and this test must see it.
    TformKorvalenOpenProject form(*project.Db, [&] { return project.Folder + QLatin1Char('/'); });
    form.New = false;
    form.KorvalenProjectFile = projectFile;
    // No file exists at that path, so reading fails, with one error message.
    EXPECT_FALSE(form.FormShow());
    ASSERT_EQ(project.Calls(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(project.Calls(QStringLiteral("error"))[0].startsWith(
        QStringLiteral("Bestand '%1' kan niet worden gelezen").arg(projectFile)));
}

// --- shown modally --------------------------------------------------------------------------------

namespace {

// Returns the first visible top-level widget of the dialog's type, or null when there is none.
TformKorvalenOpenProject *ShownDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TformKorvalenOpenProject *>(w); form && form->isVisible())
            return form;
    return nullptr;
}

} // namespace

TEST(OpenProjectFormModal, RunOpenProjectDialogEndsWithUitvoerenOrWithClosing)
{
    TDialogProject project;
    auto maker = project.MakeForm();
    project.Fill(*maker);
    maker->SaveProject();
    const QString projectFile = project.InFolder(QStringLiteral("Heide.korvalen"));
    ASSERT_TRUE(QFileInfo::exists(projectFile));

    TProjectDialogRequest request;
    request.New = false;
    request.KorvalenProjectFile = projectFile;
    request.Database = project.Db.get();
    request.MyDocumentsPath = [&] { return project.Folder + QLatin1Char('/'); };

    bool found = false;
    // The zero-delay timer fires once the modal loop of RunOpenProjectDialog is running. If no
    // dialog is found, it closes whatever modal widget is active so the test cannot hang.
    QTimer::singleShot(0, [&] {
        TformKorvalenOpenProject *form = ShownDialog();
        found = form != nullptr;
        if (!form) {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        EXPECT_EQ(form->edtProjectName->text(), QStringLiteral("Heide"));
        // Uitvoeren runs the definition saved above and ends the modal loop with its result.
        form->btnExecute->click();
    });
    const TProjectDialogResult result = RunOpenProjectDialog(request);
    ASSERT_TRUE(found);
    EXPECT_TRUE(result.Execute);
    EXPECT_EQ(result.KorvalenVegTable, project.InFolder(QStringLiteral("Heide.xlsx")));
    EXPECT_EQ(result.Project, QStringLiteral("Heide"));
    EXPECT_EQ(result.LandscapeIdx, 1);

    // A new project started from a downloaded package: prefilled, then closed.
    TProjectDialogRequest package = request;
    package.New = true;
    package.KorvalenProjectFile.clear();
    package.Vegtable = project.PathOf(QStringLiteral("kartering.v2.zip"));
    // The flag is reset so the second round proves its own dialog was found.
    found = false;
    QTimer::singleShot(0, [&] {
        TformKorvalenOpenProject *form = ShownDialog();
        found = form != nullptr;
        if (!form) {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        // The name is the package's file name without its last suffix: "kartering.v2.zip" gives
        // "kartering.v2". A .zip also selects format 2, the GeoPackage.
        EXPECT_EQ(form->edtProjectName->text(), QStringLiteral("kartering.v2"));
        EXPECT_EQ(form->edtVegTable->text(), package.Vegtable);
        EXPECT_EQ(form->radGrpProject->ItemIndex(), 2);
        EXPECT_EQ(form->labelInput->text(), QStringLiteral("ZORV-GeoPackage"));
        // Closing without running ends the dialog with Execute false.
        form->close();
    });
    EXPECT_FALSE(RunOpenProjectDialog(package).Execute);
    EXPECT_TRUE(found);
}

// --- the session's road through the dialog ---------------------------------------------------------

namespace {

// A session over the fixture's state with its window hooks recorded.
class TSessionDialogProject : public TDialogProject
{
public:
    // Each window hook records its action by name in Events, in call order, so tests can check
    // both what happened and in which order.
    TSessionDialogProject() : Session(State, *Db)
    {
        // The session's projects folder is the fixture's, where the dialog saves.
        Session.FProjectsPath = Folder;
        Session.Hooks.ResetMap = [this] { Events << QStringLiteral("reset"); };
        Session.Hooks.ShowProjectControls = [this] { Events << QStringLiteral("controls"); };
        Session.Hooks.UpdateCaption = [this](const QString &p) { Events << QStringLiteral("caption ") + p; };
        Session.Hooks.ShowMapTab = [this](bool v) { Events << QStringLiteral("maptab %1").arg(int(v)); };
    }
    TProjectSession Session;
    QStringList Events;
};

} // namespace

TEST(OpenProjectFormSession, ANewProjectIsMadeInTheDialogAndOpened)
{
    TSessionDialogProject project;
    // An open project with changes the user discards when asked.
    auto maker = project.MakeForm();
    project.Fill(*maker, QStringLiteral("Oud"));
    maker->SaveProject();
    ASSERT_TRUE(project.Session.OpenProject(false, project.InFolder(QStringLiteral("Oud.korvalen")), QString()));
    ASSERT_EQ(project.Session.FProject, QStringLiteral("Oud"));
    // Marked changed so that switching projects must ask whether to save.
    project.State.FChanged = true;
    project.Ui.Clear();
    project.Events.clear();
    // "No": the old project's changes are discarded.
    project.Ui.YesNoAnswers = {false};

    std::vector<TProjectDialogRequest> requests;
    // The injected dialog records each request and then drives a real form as a user would.
    project.Session.ProjectDialog = [&](const TProjectDialogRequest &request) {
        requests.push_back(request);
        project.Events << QStringLiteral("dialog");
        // The user defines the project in the dialog, saves it and runs it.
        TformKorvalenOpenProject form(*request.Database, request.MyDocumentsPath);
        form.New = request.New;
        form.FormShow();
        project.Fill(form, QStringLiteral(" Nieuw "));
        // Aquatic, so the landscape Fill chose is dropped and the session gets -1.
        form.radGrpEcosysteem->SetItemIndex(1);
        form.SaveProject();
        form.actExecuteExecute();
        return form.Result();
    };
    ASSERT_TRUE(project.Session.OpenProject(true, QString(), QString()));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].New);
    // The request's folder function yields the session's projects folder with the trailing slash.
    EXPECT_EQ(requests[0].MyDocumentsPath(), project.Folder + QLatin1Char('/'));
    // The old project's changes were dealt with once the dialog had been run, before the
    // window turned to the new project.
    EXPECT_EQ(Str(project.Calls(QStringLiteral("ask"))), Str(QStringList{QStringLiteral("Aanpassingen opslaan?")}));
    EXPECT_EQ(Str(project.Events.mid(0, 3)),
              Str((QStringList{"dialog", "reset", "controls"})));
    // The caption shows the trimmed name, although the dialog's field held " Nieuw ".
    EXPECT_TRUE(project.Events.contains(QStringLiteral("caption Nieuw")));
    // The map tab is hidden, format 1 having no map.
    EXPECT_TRUE(project.Events.contains(QStringLiteral("maptab 0")));
    EXPECT_EQ(project.Session.FProject, QStringLiteral("Nieuw"));
    EXPECT_EQ(project.State.FKorvalenVegTable, project.InFolder(QStringLiteral("Nieuw.xlsx")));
    EXPECT_EQ(project.State.FLandscapeIdx, -1);
    EXPECT_EQ(project.State.FEcoParams.EcoSystem(), TEcoSystem::esAquatisch);
    EXPECT_EQ(project.State.FParamCount, 8);
    // These counts come from the fixture's main table in the new workbook. The old project, built
    // from the same table, had the same 4 plots.
    EXPECT_EQ(project.State.FPlots, 4u);
    EXPECT_EQ(project.State.FSpecies, 5);
    EXPECT_FALSE(project.State.FChanged);
    EXPECT_TRUE(project.Calls(QStringLiteral("error")).isEmpty()) << project.Calls(QStringLiteral("error")).join(" | ").toStdString();
}

TEST(OpenProjectFormSession, AClosedDialogLoadsNothing)
{
    TSessionDialogProject project;
    auto maker = project.MakeForm();
    project.Fill(*maker, QStringLiteral("Oud"));
    maker->SaveProject();
    ASSERT_TRUE(project.Session.OpenProject(false, project.InFolder(QStringLiteral("Oud.korvalen")), QString()));
    project.Events.clear();

    QString package;
    project.Session.ProjectDialog = [&](const TProjectDialogRequest &request) {
        package = request.Vegtable;
        project.Events << QStringLiteral("dialog");
        // An empty result stands for a closed dialog.
        return TProjectDialogResult();
    };
    // The downloaded package reaches the request as Vegtable. OpenProject returns false, and the
    // old project with its 4 plots stays open.
    EXPECT_FALSE(project.Session.OpenProject(true, QString(), QStringLiteral("/downloads/kartering.zip")));
    EXPECT_EQ(package, QStringLiteral("/downloads/kartering.zip"));
    // Only the dialog event was recorded: no reset, caption or tab change.
    EXPECT_EQ(Str(project.Events), Str((QStringList{"dialog"})));
    EXPECT_EQ(project.Session.FProject, QStringLiteral("Oud"));
    EXPECT_EQ(project.State.FPlots, 4u);
}

// --- a project with a map from an Access mapping database -----------------------------------------

TEST(OpenProjectFormMap, ADigitaleStandaardProjectFromTheRealTerhorstDatabase)
{
    // The test data is found relative to this source file, not the working directory.
    const QDir data(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data/terhorst")));
    TDialogProject project;
    auto form = project.MakeForm();
    // Relevés of three of the database's local types.
    project.Fill(*form, QStringLiteral("Terhorst"),
                 {{"Releve nr", "", "1", "2", "3", "4"},
                  {"* Loc_type", "", "Jg", "Ic", "Qc", "Ic"},
                  {"_KORVALEN2_"},
                  {"Calluna vulgaris", "", "5", "", "3", "", "1001", "Struikhei"},
                  {"Molinia caerulea", "", "2", "8", "", "6", "1006", "Pijpenstrootje"}});
    // Format 0 needs both the shapefile and the Access database.
    form->radGrpProject->SetItemIndex(0);
    form->edtShapefile->setText(data.filePath(QStringLiteral("vlakken.shp")));
    form->edtAccessDb->setText(data.filePath(QStringLiteral("61_Terhorst.mdb")));
    form->SaveProject();
    EXPECT_TRUE(project.Calls(QStringLiteral("error")).isEmpty()) << project.Calls(QStringLiteral("error")).join(" | ").toStdString();
    // A missing DornType table is only a warning; the project is still made.
    EXPECT_EQ(Str(project.Calls(QStringLiteral("warning"))),
              Str(QStringList{"In de Accessdatabase '61_Terhorst.mdb' ontbreekt 'DornType': de landelijke vegetatietypen "
                              "(Syntaxon, LandTypeNed en LandTypeWet) blijven leeg."}));
    EXPECT_EQ(Str(project.Files()), Str((QStringList{"Terhorst.korvalen", "Terhorst.xlsx"})));

    const TWorkbook workbook = LoadWorkbook(project.InFolder(QStringLiteral("Terhorst.xlsx")), WorkbookPassword());
    ASSERT_EQ(workbook.SheetCount(), 2);
    // Plot columns come back sorted by local type (Ic, Ic, Jg, Qc), so the plots read 2, 4, 1, 3.
    // A row for the national type is added before the marker.
    EXPECT_EQ(Str(Rows(workbook.Sheet(1)).mid(0, 4)),
              Str(QStringList{"Releve nr||2|4|1|3", "* Loc_type||Ic|Ic|Jg|Qc", "Landelijk type (DS)", "_KORVALEN2_"}));
    EXPECT_EQ(workbook.Sheet(2).RowCount(), 845);

    form->actExecuteExecute();
    ASSERT_TRUE(form->Execute);
    EXPECT_EQ(form->Shapefile, data.filePath(QStringLiteral("vlakken.shp")));

    // The project opens with the map elements of all 417 polygons.
    project.State.FShapefile = form->Shapefile;
    project.Open(form->KorvalenVegTable);
    EXPECT_TRUE(project.Errors().empty());
    EXPECT_EQ(Str(project.State.FKeyField), "elmid");
    // 417 map elements, the same row count the damaged-database test reports for the whole Element
    // table.
    EXPECT_EQ(project.State.FMapElements.size(), 417u);
    EXPECT_EQ(Str(project.State.FLocalTypes.at(QStringLiteral("Ic"))),
              "Gem. van Pijpestrootje en S. cuspidatum, vorm van Pijpestrootje (niet horstv.).");
}

// The same database damaged as a bad sector or a broken copy leaves it: one zeroed page of
// Element's rows, which libmdb read as a shorter table without a word, and one changed byte on
// which libmdb itself crashes. Either gives one error box and no project; the program goes on.
TEST(OpenProjectFormMap, ADamagedTerhorstDatabaseGivesAMessageAndNoProject)
{
    const QDir data(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data/terhorst")));
    const QByteArray whole = FileBytes(data.filePath(QStringLiteral("61_Terhorst.mdb")));
    QByteArray zeroed = whole;
    // In one copy, a 4096-byte page at a fixed offset is overwritten with zeros.
    zeroed.replace(218 * 4096, 4096, QByteArray(4096, '\0'));
    QByteArray crashing = whole;
    // In a second copy, a single byte is set to 0xff.
    crashing[3213970] = '\xff';
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        QString Message;
    } cases[] = {
        {"a zeroed page", zeroed,
         QStringLiteral("De tabel 'Element' van de Accessdatabase '61_Terhorst.mdb' kan niet worden gelezen. Er zijn 355 "
                        "rijen gelezen, waar de tabel er 417 telt; het bestand is beschadigd.")},
        {"a byte that crashes libmdb", crashing,
         QStringLiteral("De Accessdatabase kan niet worden geopend! Het leesprogramma is bij '61_Terhorst.mdb' afgebroken "
                        "(signaal 11); het bestand is waarschijnlijk beschadigd.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogProject project;
        // Each damaged copy goes in a subfolder under the original file name, so messages name it
        // just as they would the original.
        const QString database = project.PathOf(QStringLiteral("kaart/61_Terhorst.mdb"));
        QDir().mkpath(QFileInfo(database).absolutePath());
        WriteBytes(database, c.Bytes);
        auto form = project.MakeForm();
        project.Fill(*form, QStringLiteral("Terhorst"),
                     {{"Releve nr", "", "1", "2"},
                      {"* Loc_type", "", "Jg", "Ic"},
                      {"_KORVALEN2_"},
                      {"Calluna vulgaris", "", "5", "", "1001", "Struikhei"}});
        form->radGrpProject->SetItemIndex(0);
        // The shapefile stays the intact one from the test data; only the database is damaged.
        form->edtShapefile->setText(data.filePath(QStringLiteral("vlakken.shp")));
        form->edtAccessDb->setText(database);
        form->SaveProject();
        const QStringList errors = project.Calls(QStringLiteral("error"));
        ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
        EXPECT_TRUE(errors.first().startsWith(c.Message)) << errors.first().toStdString();
        EXPECT_TRUE(project.Calls(QStringLiteral("warning")).isEmpty());
        // Neither failure leaves a file in the projects folder, and run stays off.
        EXPECT_TRUE(project.Files().isEmpty()) << project.Files().join(", ").toStdString();
        EXPECT_TRUE(form->KorvalenVegTable.isEmpty());
        EXPECT_EQ(Enabled(*form).Execute, false);
    }
}

// --- the window while the Access database is read -------------------------------------------------

namespace {

// The real reader behind a script that notes each run's process id and, for the request of the
// table Element (its name comes as hexadecimal UTF-8), first does what slow is.
class TSlowReader
{
public:
    // The pids file sits in the given folder. The script appends its shell's pid and then execs
    // the real reader, which keeps that pid, so each line names a reader process.
    TSlowReader(const QString &folder, const QByteArray &slow) : FPids(QDir(folder).filePath(QStringLiteral("pids")))
    {
        const QString script = QDir(folder).filePath(QStringLiteral("lezer.sh"));
        // The fourth argument is compared with the encoded table name. Only that request runs the
        // slow command first.
        WriteBytes(script, "#!/bin/sh\necho $$ >> '" + FPids.toUtf8() + "'\nif [ \"$4\" = 456c656d656e74 ]; then " + slow
                               + "; fi\nexec '" + KORVALEN_ACCESS_READER + "' \"$@\"\n");
        // Read, write and execute for the owner only, which is what is needed to start it.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Every Access read in this process goes through the script until the destructor restores
        // the real reader.
        TAccessDatabase::SetReaderProgram(script);
    }
    ~TSlowReader() { TAccessDatabase::SetReaderProgram(QStringLiteral(KORVALEN_ACCESS_READER)); }

    // The readers that were started and are still running.
    int Running() const
    {
        int running = 0;
        // Signal 0 only checks whether the process exists. Any failure other than ESRCH, such as
        // EPERM, still counts as running.
        for (const QByteArray &pid : FileBytes(FPids).split('\n'))
            if (!pid.trimmed().isEmpty() && (::kill(pid_t(pid.trimmed().toLongLong()), 0) == 0 || errno != ESRCH))
                ++running;
        return running;
    }
    // One newline-ended line per started reader.
    int Started() const { return FileBytes(FPids).count('\n'); }

private:
    QString FPids;
};

// What the dialog showed while it saved: every step of the progress bar, and the texts of the
// reading as seen every 10 ms from the event loop, where act runs too.
struct TWatch
{
    QStringList Messages;
    QList<int> Steps;
    QTimer Timer;

    TWatch(TformKorvalenOpenProject &form, const std::function<void()> &act)
    {
        // Each value the progress bar takes during the save is appended in order.
        QObject::connect(form.prgReading, &QProgressBar::valueChanged, [this](int step) { Steps << step; });
        // The form is captured by reference, so it must outlive the watch. act runs on the same
        // tick, after the text is sampled.
        QObject::connect(&Timer, &QTimer::timeout, [this, &form, act] {
            // A text is added only when it differs from the last one, so a long read shows up once
            // per distinct text.
            if (Messages.isEmpty() || Messages.last() != form.lblReading->text())
                Messages << form.lblReading->text();
            act();
        });
        // The timer fires only while an event loop runs, that is, inside SaveProject while the
        // dialog waits for the reader.
        Timer.start(10);
    }
};

void FillTerhorst(TDialogProject &project, TformKorvalenOpenProject &form)
{
    // Two plots and one species; format 0 with the shapefile and the intact database from the test
    // data.
    const QDir data(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data/terhorst")));
    project.Fill(form, QStringLiteral("Terhorst"),
                 {{"Releve nr", "", "1", "2"},
                  {"* Loc_type", "", "Jg", "Ic"},
                  {"_KORVALEN2_"},
                  {"Calluna vulgaris", "", "5", "", "1001", "Struikhei"}});
    form.radGrpProject->SetItemIndex(0);
    form.edtShapefile->setText(data.filePath(QStringLiteral("vlakken.shp")));
    form.edtAccessDb->setText(data.filePath(QStringLiteral("61_Terhorst.mdb")));
}

} // namespace

// A slow reader: the dialog goes on painting, shows which table is read, for how long and how far
// the reading is, and the project is made as ever.
TEST(OpenProjectFormMap, TheDialogShowsTheReadingOfASlowDatabase)
{
    TDialogProject project;
    // Only the Element request sleeps 1.3 s, long enough for the "1 s" text to appear.
    const TSlowReader reader(project.PathOf(QString()), "sleep 1.3");
    auto form = project.MakeForm();
    FillTerhorst(project, *form);
    form->show();
    TPaintCounter paints;
    // Paints of the progress bar are counted during the save, to show the dialog kept painting
    // while it waited.
    form->prgReading->installEventFilter(&paints);
    // act does nothing here; the watch only samples.
    TWatch watch(*form, [] {});
    form->SaveProject();

    EXPECT_TRUE(project.Calls(QStringLiteral("error")).isEmpty()) << project.Calls(QStringLiteral("error")).join(" | ").toStdString();
    EXPECT_EQ(Str(project.Files()), Str((QStringList{"Terhorst.korvalen", "Terhorst.xlsx"})));
    EXPECT_TRUE(watch.Messages.contains(QStringLiteral("Lezen van de tabel 'Element' van '61_Terhorst.mdb'... 1 s (wordt "
                                                       "na 120 s afgebroken)")))
        << watch.Messages.join(" | ").toStdString();
    // The list of tables, then Element, KarteringVegetatietype and VegetatieType (Terhorst has no
    // DornType).
    EXPECT_EQ(watch.Steps, (QList<int>{0, 1, 2, 3}));
    EXPECT_GT(paints.Paints, 0);
    // After the read, the reading label, progress bar and stop button are hidden again.
    EXPECT_TRUE(form->lblReading->isHidden());
    EXPECT_TRUE(form->prgReading->isHidden());
    EXPECT_TRUE(form->btnStop->isHidden());
    EXPECT_TRUE(form->lblMessage->text().isEmpty());
    // Two cursor pairs, one around each busy stretch of the save.
    EXPECT_EQ(Str(project.Calls(QStringLiteral("cursor"))), Str((QStringList{"1", "0", "1", "0"})));
    // One reader run for each progress step recorded above.
    EXPECT_EQ(reader.Started(), 4);
}

// "Stoppen", or closing the window, while a table is read: the reader is ended, the project is
// not made, nothing is written, and the dialog stays open with the definition unsaved.
TEST(OpenProjectFormMap, AReadingStoppedLeavesNoProject)
{
    const struct
    {
        const char *Name;
        std::function<void(TformKorvalenOpenProject &)> Stop;
    } cases[] = {
        {"Stoppen", [](TformKorvalenOpenProject &form) { form.btnStop->click(); }},
        {"the window closed", [](TformKorvalenOpenProject &form) { form.close(); }},
    };
    // Should the stop not come, the reader is ended at its time limit, not after a minute.
    struct TShortWait
    {
        // The limits are kept and restored on leaving, so later tests get the default wall time.
        TAccessReaderLimits Kept = TAccessDatabase::ReaderLimits();
        TShortWait() { TAccessDatabase::ReaderLimits().WallSeconds = 15; }
        ~TShortWait() { TAccessDatabase::ReaderLimits() = Kept; }
    } shortWait;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogProject project;
        // "exec sleep 60" replaces the shell, so the recorded pid is the sleeping process that
        // must be ended.
        const TSlowReader reader(project.PathOf(QString()), "exec sleep 60");
        auto form = project.MakeForm();
        FillTerhorst(project, *form);
        form->show();
        bool stopped = false;
        // Stops once, as soon as Element is being read and the stop button is visible.
        TWatch watch(*form, [&] {
            if (!stopped && form->lblReading->text().startsWith(QStringLiteral("Lezen van de tabel 'Element'"))
                && form->btnStop->isVisible()) {
                stopped = true;
                c.Stop(*form);
            }
        });
        form->SaveProject();

        EXPECT_TRUE(stopped);
        EXPECT_TRUE(project.Calls(QStringLiteral("error")).isEmpty()) << project.Calls(QStringLiteral("error")).join(" | ").toStdString();
        EXPECT_TRUE(project.Calls(QStringLiteral("warning")).isEmpty());
        EXPECT_TRUE(project.Files().isEmpty()) << project.Files().join(", ").toStdString();
        // Two runs: the list of tables and Element. Nothing was started after the stop.
        EXPECT_EQ(reader.Started(), 2);
        // Every reader that was started has ended by the time SaveProject returns.
        EXPECT_EQ(reader.Running(), 0);
        EXPECT_EQ(Str(form->lblMessage->text()), "Gestopt: het project is niet opgeslagen.");
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->btnStop->isHidden());
        EXPECT_TRUE(form->lblReading->isHidden());
        EXPECT_TRUE(form->KorvalenVegTable.isEmpty());
        // The definition is still unsaved: save and reload on, run off.
        EXPECT_EQ(Enabled(*form), (TEnableState{true, false, true}));
    }
}
