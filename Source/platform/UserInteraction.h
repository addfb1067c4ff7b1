#pragma once
// Every message box, question, choice and progress report that the core needs goes through
// this one interface: dialogs in the desktop program, stderr in a batch run, a recorder with
// scripted answers in the tests. Nothing in the core ever opens a window itself.

#include "ScopedInstall.h"

#include <QString>
#include <QStringList>

#include <atomic>

class IUserInteraction
{
public:
    virtual ~IUserInteraction() = default;

    // The four message boxes.
    virtual void showInfo(const QString &text) = 0;
    virtual void showWarning(const QString &text) = 0;
    virtual void showError(const QString &text) = 0;
    // True exactly when the user answered Yes.
    virtual bool askYesNo(const QString &question) = 0;
    // One choice from a list, or typed text; empty on Cancel.
    virtual QString inputComboQuery(const QString &caption, const QString &prompt,
                                    const QStringList &choices, const QString &defaultText) = 0;

    // File and folder choices; empty when the user cancels.
    virtual QString chooseOpenFile(const QString &caption, const QString &folder,
                                   const QString &filter) = 0;
    virtual QString chooseSaveFile(const QString &caption, const QString &proposedPath,
                                   const QString &filter, const QString &defaultSuffix) = 0;
    virtual QString chooseFolder(const QString &caption, const QString &folder) = 0;
    // A save choice among several formats ("Shapefile (*.shp);;KML (*.kml)"), for callers that
    // write the format the user chose rather than the one the name suggests: chosenFilter gets
    // the entry of filter that was selected, as it stands there. By default: chooseSaveFile, and
    // the entry whose pattern the chosen name matches, else the first entry.
    virtual QString chooseSaveFileAndFilter(const QString &caption, const QString &proposedPath,
                                            const QString &filter, const QString &defaultSuffix,
                                            QString &chosenFilter);

    // Long work: a status text (empty clears it), a percentage display, the busy cursor, and a
    // chance for the event loop to paint between steps.
    virtual void setStatus(const QString &text) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgress(int percent) = 0;
    virtual void setBusyCursor(bool busy) = 0;
    virtual void processEvents() = 0;
};

// The extensions that an entry of a file filter names, without their dots:
// "Shapefile (*.shp)" gives "shp".
QStringList FilterSuffixes(const QString &filterEntry);
// The entry of filter (entries separated by ";;") whose pattern the file name matches, without
// regard to case; the first entry when none does.
QString FilterEntryForFile(const QString &file, const QString &filter);

// The interaction in use. Until something is installed, the batch interaction (stderr) answers.
IUserInteraction &UI();
// Installs an interaction (not owned); nullptr returns to the batch interaction.
void SetUserInteraction(IUserInteraction *interaction);

// Installs an interaction for the lifetime of this object and puts back whatever was installed
// before, so a test that fails half-way cannot leave its recorder behind for the next one.
class TScopedInteraction : public TScopedInstall<std::atomic<IUserInteraction *>>
{
public:
    explicit TScopedInteraction(IUserInteraction &interaction);
};

// The busy cursor for the lifetime of the object, restored also when an error leaves.
class TBusyCursor
{
public:
    TBusyCursor() { UI().setBusyCursor(true); }
    ~TBusyCursor() { UI().setBusyCursor(false); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};
