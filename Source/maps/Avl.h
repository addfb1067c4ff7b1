#pragma once
// Reader of ArcView legend files (".avl", the line-oriented text in which ArcView 3 saves a
// legend): the ordered legend classes with their value range, description and fill colour.
// The value map and the comparison windows turn the classes into map rendering rules.

#include <QString>
#include <cstdint>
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
    // Reads one legend file and appends its classes to LabelList. One reader serves one file.
    // Throws EKorvalenError naming the file when it cannot be read or a value is not a number.
    void Read(const QString &fileName);
    // The first label whose CodeStr equals the code (case-sensitive), or nullptr.
    const TAvlLabel *GetLabelByCode(const QString &code) const;

    QString LabelField;              // the string of the last "(AVStr." block
    std::vector<TAvlLabel> LabelList;

private:
    std::vector<int> FLabelClassNumbers;
    std::vector<int> FLabelChildNumbers;
};
