#pragma once
// " Projecten samenvoegen": the dialog in which the user names a new project, checks two or more
// projects of the projects folder and merges them (TKorvalenProjectMerge). A merge that is done
// closes the dialog; a refused or declined name leaves it open with the focus on the name.

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TformKorvalenMergeProjects : public QDialog
{
    Q_OBJECT
public:
    // folder: the projects folder; openProject: the project open in the main window, if any.
    TformKorvalenMergeProjects(const QString &folder, const QString &openProject, QWidget *parent = nullptr);

    // The checked projects, in list order.
    QStringList CheckedProjects() const;
    // Checks or unchecks a project of the list by name; false when it is not in the list.
    bool SetChecked(const QString &project, bool checked);

    void FillProjectList();
    void actSaveUpdate();
    void actSaveExecute();

    QLineEdit *edtProjectName = nullptr;
    QListWidget *lstProjects = nullptr;
    QCheckBox *chkUniformTypology = nullptr;
    QAction *actSave = nullptr;
    QPushButton *btnSave = nullptr;

private:
    QString FFolder;
    QString FOpenProject;
};
