/*
 * Builds the dialog that merges projects. The projects of the folder fill a list of checkable
 * items, and the Save action is enabled only while two or more are checked, checked again on every
 * item change. The button only triggers the action and follows its enabled state. actSaveExecute
 * passes the new name, the checked projects and the typology choice to
 * TKorvalenProjectMerge::MergeProjects. Merged accepts the dialog, NameRefused moves the focus to
 * the name, and Refused or an exception leaves the dialog as it was.
 */
#include "KorvalenMergeProjectsForm.h"

#include "KorvalenError.h"
#include "KorvalenProjectMerge.h"
#include "UserInteraction.h"
#include "GeneralFunctions.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TformKorvalenMergeProjects::TformKorvalenMergeProjects(const QString &folder, const QString &openProject,
                                                       QWidget *parent)
    : QDialog(parent), FFolder(folder), FOpenProject(openProject)
{
    setObjectName(QStringLiteral("formKorvalenMergeProjects"));
    setWindowTitle(QStringLiteral(" Projecten samenvoegen"));
    setModal(true);

    auto *label = new QLabel(QStringLiteral("Projectnaam"), this);
    edtProjectName = new QLineEdit(this);
    edtProjectName->setObjectName(QStringLiteral("edtProjectName"));
    label->setBuddy(edtProjectName);
    lstProjects = new QListWidget(this);
    lstProjects->setObjectName(QStringLiteral("lstProjects"));
    chkUniformTypology = new QCheckBox(QStringLiteral("Uniforme lokale typologie"), this);
    chkUniformTypology->setObjectName(QStringLiteral("chkUniformTypology"));

    actSave = new QAction(QStringLiteral("Opslaan"), this);
    actSave->setObjectName(QStringLiteral("actSave"));
    btnSave = new QPushButton(actSave->text(), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    // The button only triggers the action, so the enable rule lives on actSave alone.
    connect(btnSave, &QPushButton::clicked, actSave, &QAction::trigger);
    // A plain button is not bound to an action, so this keeps the button's enabled state tied to
    // actSave whenever the action changes.
    connect(actSave, &QAction::changed, btnSave, [this] { btnSave->setEnabled(actSave->isEnabled()); });
    connect(actSave, &QAction::triggered, this, &TformKorvalenMergeProjects::actSaveExecute);
    // Toggling an item's check box emits itemChanged, so each check or uncheck runs the
    // two-project rule again.
    connect(lstProjects, &QListWidget::itemChanged, this, &TformKorvalenMergeProjects::actSaveUpdate);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnSave);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edtProjectName);
    layout->addWidget(lstProjects, 1);
    layout->addWidget(chkUniformTypology);
    layout->addLayout(bottom);

    setFixedWidth(300);
    setMinimumHeight(350);
    resize(300, 350);
    TWindowPlacement::Attach(this);

    edtProjectName->clear();
    FillProjectList();
}

void TformKorvalenMergeProjects::FillProjectList()
{
    lstProjects->clear();
    for (const QString &project : TKorvalenProjectMerge::ProjectList(FFolder)) {
        auto *item = new QListWidgetItem(project, lstProjects);
        // The checkable flag is added to the item's default flags, so selection and enabling stay
        // as they were.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Refilling leaves every item unchecked, so the rule runs again. With fewer than two projects
    // in the folder, Save stays off.
    actSaveUpdate();
}

QStringList TformKorvalenMergeProjects::CheckedProjects() const
{
    QStringList checked;
    for (int i = 0; i < lstProjects->count(); ++i)
        if (lstProjects->item(i)->checkState() == Qt::Checked)
            checked << lstProjects->item(i)->text();
    return checked;
}

bool TformKorvalenMergeProjects::SetChecked(const QString &project, bool checked)
{
    for (int i = 0; i < lstProjects->count(); ++i)
        if (lstProjects->item(i)->text() == project) {
            lstProjects->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    return false;
}

void TformKorvalenMergeProjects::actSaveUpdate()
{
    // With one project checked the count is 1 and Save is disabled. Checking a second project
    // enables it.
    actSave->setEnabled(CheckedProjects().size() >= 2);
}

void TformKorvalenMergeProjects::actSaveExecute()
{
    const QStringList projects = CheckedProjects();
    // actSaveExecute is public and can be called without going through the action, so the
    // two-project rule is checked again here.
    if (projects.size() < 2)
        return;
    TKorvalenProjectMerge merge(FFolder, FOpenProject);
    // The result starts as Refused, so only a result actually returned by the merge can close the
    // dialog.
    TKorvalenProjectMerge::TResult result = TKorvalenProjectMerge::Refused;
    try {
        result = merge.MergeProjects(edtProjectName->text(), projects, chkUniformTypology->isChecked());
    } catch (const std::exception &e) {
        // An exception shows its text and returns, leaving the dialog open with the name and
        // checks unchanged.
        ShowError(ErrorText(e));
        return;
    }
    switch (result) {
    case TKorvalenProjectMerge::Merged:
        accept();
        break;
    case TKorvalenProjectMerge::NameRefused:
        // A refused name keeps the dialog open and puts the cursor where the user must correct it.
        edtProjectName->setFocus();
        break;
    case TKorvalenProjectMerge::Refused:
        break;
    }
}
