#pragma once
// Reader of ArcView legend files (".avl", the line-oriented text in which ArcView 3 saves a
// legend): the ordered legend classes with their value range, description and fill colour.
// The value map and the comparison windows turn the classes into map rendering rules.

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One legend class.
struct TAvlLabel
{
    QString CodeStr = QStringLiteral("-"); // "MinStr:"
    double CodeNum = -999.0;               // "MinNum:"
    double MinNum = 0;                     // lower bound
    double MaxNum = 0;                     // upper bound
    QString Description = QStringLiteral("-"); // "Label:", the legend text
    uint32_t RGBColor = 0;                 // fill colour, ARGB (0: transparent black)
};

class TAvl
{
public:
    // The longest line a legend file may hold, in bytes; a longer one is an error.
    static constexpr int MaxLineBytes = 64 * 1024;

    // Reads one legend file (Windows-1252 text) and appends its classes to LabelList. One reader
    // serves one file. Throws EKorvalenError naming the file when it cannot be read, when a value
    // is not a number, when a line is too long or when a symbol belongs to no class; the classes
    // read up to then stay in LabelList.
    void Read(const QString &fileName);
    // The first label whose CodeStr equals the code (case-sensitive), or nullptr.
    const TAvlLabel *GetLabelByCode(const QString &code) const;

    QString LabelField;              // the string of the last "(AVStr." block
    std::vector<TAvlLabel> LabelList;

private:
    class TLines;

    void ReadLegendClasses(TLines &lines);
    void ReadSymbolList(TLines &lines);
    void ReadSymbolColor(TLines &lines, int symbol);
    void ReadLegendClass(TLines &lines, int classNumber);

    // Label i is the class numbered FLabelClassNumbers[i]; its colour comes from the symbol
    // numbered FLabelChildNumbers[i].
    std::vector<int> FLabelClassNumbers;
    std::vector<int> FLabelChildNumbers;
    // The first position of each number in the lists above, so that a long legend is not
    // searched from the start for every block.
    std::unordered_map<int, size_t> FClassPositions;
    std::unordered_map<int, size_t> FChildPositions;
};
