#pragma once
// The main window's side of a project's life: opening a new or an existing project through the
// project dialog, saving the user's changes into the project workbook, removing a project's
// files, the projects folder, and clearing the project state. No widgets of its own: questions,
// file choices and status go through the interaction seam (UI()), the project dialog through
// ProjectDialog, and what the window must show goes through the hooks.

#include "KorvalenProjectState.h"

#include <QString>
#include <functional>

class TReferenceDatabase;

// What the project dialog is opened with: a new project (possibly started from a downloaded
// mapping package) or the project file of an existing one, and the services it uses.
struct TProjectDialogRequest
{
    bool New = true;
    QString KorvalenProjectFile; // existing project
    QString Vegtable;            // downloaded package to start a new project with; empty: none
    TReferenceDatabase *Database = nullptr;
    std::function<QString()> MyDocumentsPath;
};

// What the project dialog hands back. Only when Execute is true is there a project to open.
struct TProjectDialogResult
{
    bool Execute = false;
    int LandscapeIdx = -1;
    QString KorvalenVegTable; // the project workbook to load
    QString Project;          // the project name as typed
    QString Shapefile;        // polygon shapefile, empty for a project without map
    TEcoSystem EcoSystem = TEcoSystem::esTerrestrisch;
};

using TProjectDialogRunner = std::function<TProjectDialogResult(const TProjectDialogRequest &)>;

class TProjectSession
{
public:
    TProjectSession(TProjectState &state, TReferenceDatabase &database);

    // The project dialog this session shows; when empty, DefaultProjectDialog().
    TProjectDialogRunner ProjectDialog;
    // The dialog of every session that has none of its own: the modal project dialog. A program
    // without a user (a test) replaces it.
    static TProjectDialogRunner &DefaultProjectDialog();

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
        // Before the project state is emptied: windows that show its data close first.
        std::function<void()> BeforeClearProjectData;
    } Hooks;

    // The projects folder in use, with a trailing "/", created when absent.
    QString MyDocumentsPath(const QString &aSubFolder = QString());
    // Lets the user choose the projects folder; true when one was chosen.
    bool SelectProjectsFolder();

    // Opens a project through the project dialog: aNew for a new project; otherwise aFileName
    // is the project file (empty: ask); aVegtable a downloaded package to start a new project
    // with. True when a project was loaded; a project that cannot be loaded whole is closed
    // again and the user is told why. The open project is left alone, shown and with its
    // changes, unless the dialog is run: only then are its changes offered for saving.
    bool OpenProject(bool aNew, const QString &aFileName, const QString &aVegtable);
    // Offers to save the changes of the open project ("Aanpassingen opslaan?"). False when
    // saving was chosen and failed: the changes stay marked and the error has been shown.
    // Answered No, the changes stay in memory and marked until another project replaces them.
    bool SaveChanges();
    // Lets the user pick another project of the projects folder and deletes its own files.
    void RemoveProject();
    // Empties the project state.
    void ClearProjectData();
    // No project any more: the state emptied, no workbook to save to, the welcome page.
    void CloseProject();

    QString FProject;       // name of the open project (file name without folder and extension)
    QString FProjectsPath;  // the user's choice of projects folder, empty for the default
    QString ProgramFolder;  // folder of the program (for the default projects folder)

private:
    TProjectState &FState;
    TReferenceDatabase &FDatabase;
};
