#pragma once
// The command line: the batch job, the switches and the two modes.
//
//   korvalen                                   desktop start
//   korvalen <switches>                        desktop start; the switches are searched for
//   korvalen <tabel.csv> <landschap 1-7> [<aanvullende tabel>] [<groeivorm>]   batch run
//
// Two or more parameters always make a batch job, whatever they look like. Every switch test is
// a substring search in the first four parameters joined without separator and lower-cased, so
// a switch is found anywhere in them (also across parameter boundaries).

#include "KorvalenConstantsAndTypes.h"

#include <QString>
#include <QStringList>

// The message of every command line that cannot be run.
extern const char *const ParametersNotCorrect; // "Parameters zijn niet correct!"

class TCommandLine
{
public:
    TCommandLine() = default;
    // args: the parameters without the program name.
    explicit TCommandLine(const QStringList &args);

    const QStringList &Args() const { return FArgs; }
    // FParams: parameters 1 to 4 joined and lower-cased; empty without parameters.
    const QString &Params() const { return FParams; }
    // FBatch: Active with two or more parameters.
    const TBatch &Batch() const { return FBatch; }
    // False when a batch job's parameters cannot be run; the program then shows
    // ParametersNotCorrect and ends without doing anything.
    bool Valid() const { return FValid; }

    // Switches.
    bool DoNotCheckForUpdate() const; // the update check runs, but its notice stays hidden
    bool DoNotLoadSvg() const;        // the welcome page is not loaded
    bool GeenBeheer() const;          // the "Beheer" menu stays hidden in management mode
    // Whole first parameter only: "CURSUS" in any case switches developer mode off;
    // "localhost" exactly makes the web site the local machine's.
    bool Cursus() const;
    bool Localhost() const;

    // Modes, from the account name and the first parameter (see GeneralFunctions).
    bool DeveloperMode() const;
    bool ManagementMode() const;
    // The "Beheer" menu, the check box "Bij laatste iteratie vaste waarden negeren" and the
    // reference-table import are offered in management mode; "geenbeheer" hides the menu only.
    bool ManagementMenuVisible() const { return ManagementMode() && !GeenBeheer(); }
    // Base address of the web site ("http://localhost/" with the "localhost" switch).
    QString WebBaseUrl() const;

    // The batch table's name must end in ".csv" (any case): every output name replaces exactly
    // that extension, so no output can land on the table itself.
    static bool IsBatchTableName(const QString &path);

private:
    QStringList FArgs;
    QString FParams;
    TBatch FBatch;
    bool FValid = true;
};
