#pragma once
// Cover cells that are no whole number ("r", "+", "2a", "5%") count as absent wherever the covers
// are used: in the averaging, the statistics and the class grouping. A table written in a cover
// scale of letters and signs would give wrong shares without a word, so the imports count such
// cells and name the first few, plot and species, in one warning.

#include <QString>
#include <vector>

class TNonWholeCovers
{
public:
    // How many cells the warning quotes.
    static constexpr int Quoted = 5;

    // A cover text that holds something other than blanks and reads as no whole number.
    static bool IsNonWhole(const QString &text);

    // Counts one such cell, quoted when it is among the first.
    void Add(const QString &plot, const QString &species, const QString &text);
    int Count() const { return FCount; }
    // The warning for the user; empty when no cell was counted.
    QString Warning() const;
    // Shows the warning when there is one.
    void Report() const;

private:
    struct TCell
    {
        QString Plot;
        QString Species;
        QString Text;
    };
    std::vector<TCell> FFirst;
    int FCount = 0;
};
