#pragma once
// The main window's side of a project's life: opening an existing project, saving the user's
// changes into the project workbook, removing a project's files, the projects folder, and
// clearing the project state. No widgets: questions, file choices and status go through the
// interaction seam (UI()), and what the window must show goes through the hooks.

#include "KorvalenProjectState.h"

#include <QString>
#include <functional>

class TReferenceDatabase;

class TProjectSession
{
public:
    TProjectSession(TProjectState &state, TReferenceDatabase &database);

    // What the window does around the steps.
    struct THooks
    {
        std::function<void()> ResetMap;            // welcome page, every page tab hidden, map emptied
        std::function<void()> ShowProjectControls; // page tabs of a loaded project
        std::function<void(const QString &project)> UpdateCaption;
        std::function<void(TEcoSystem)> ShowNavigationBar; // site-factor bar for the ecosystem
        std::function<void(bool visible)> ShowMapTab;
        std::function<void(const QString &folder)> ShowProjectsFolder; // status pane
        std::function<void()> RemoveAllLayers;
    } Hooks;

    // The projects folder in use, with a trailing "/", created when absent.
    QString MyDocumentsPath(const QString &aSubFolder = QString());
    // Lets the user choose the projects folder; true when one was chosen.
    bool SelectProjectsFolder();

    // Opens a project: aNew for a new project (through the project dialog, when there is one);
    // aFileName the project file (empty: ask); aVegtable a downloaded package to start a new
    // project with. True when a project was loaded.
    bool OpenProject(bool aNew, const QString &aFileName, const QString &aVegtable);
    // Offers to save the changes of the open project ("Aanpassingen opslaan?"). False when
    // saving was chosen and failed: the changes stay marked and the error has been shown.
    bool SaveChanges();
    // Lets the user pick another project of the projects folder and deletes its own files.
    void RemoveProject();
    // Empties the project state.
    void ClearProjectData();

    QString FProject;       // name of the open project (file name without folder and extension)
    QString FProjectsPath;  // the user's choice of projects folder, empty for the default
    QString ProgramFolder;  // folder of the program (for the default projects folder)

private:
    TProjectState &FState;
    TReferenceDatabase &FDatabase;
};
