#pragma once
// libxlsxwriter writes every number with printf's "%.16G", which is neither the shortest text of
// a double nor always one that reads back as it: 0.94 is written as 0.9399999999999999, shows as
// such in a spreadsheet and reads back as the double next to 0.94. The writer notes here the
// number cells whose text that would spoil, with the shortest text that reads back as the same
// double, and puts those texts into the package once libxlsxwriter has written it. Whole numbers
// and most others come out right and cost nothing beyond the check.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <unordered_map>

class TXlsxNumberTexts
{
public:
    // Notes cell (row0, col0), counted from 0, of sheet number `sheet` (from 1, as written) when
    // "%.16G" does not give the shortest text of value. value must be finite.
    void Note(int sheet, uint32_t row0, uint32_t col0, double value);
    bool Empty() const { return FSheets.empty(); }
    // Writes the noted texts into the package at path, the sheets that change deflated at
    // `level` (1 .. 9); an empty text, or the reason it failed.
    QString Apply(const QString &path, int level) const;

    // The shortest text that reads back as value ("0.94", "1E-05", "123"); and printf's "%.16G".
    static QByteArray ShortestText(double value);
    static QByteArray PrintfText(double value);

private:
    // Per sheet, by row and column, the text each noted cell must have.
    std::map<int, std::unordered_map<uint64_t, QByteArray>> FSheets;
};
