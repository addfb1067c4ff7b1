#pragma once
// Vegetation tables as a user brings them, written by the tests themselves: delimited text in
// any code page and with any delimiter, an xlsx workbook and a legacy xls workbook (built byte
// by byte: nothing on Debian writes .xls), and a reference database with a species list.

#include "BiffFixture.h"
#include "../core/ProjectFixture.h"

#include "KorvalenVegtableImport.h"
#include "Workbook.h"
#include "WorkbookFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Texts and lists of texts as standard strings, so that a failing comparison shows them as text.
inline std::string Str(const QString &text) { return text.toStdString(); }
inline std::vector<std::string> Str(const QStringList &texts)
{
    std::vector<std::string> out;
    for (const QString &text : texts)
        out.push_back(text.toStdString());
    return out;
}

// Remarks in failure messages as their texts.
inline void PrintTo(const TSpeciesRemark &remark, std::ostream *os)
{
    *os << "{\"" << remark.Table.toStdString() << "\", \"" << remark.Reference.toStdString() << "\"}";
}

namespace VegtableFixture {

// Rows of cells; cell 0 is column 1.
using TTable = std::vector<QStringList>;

// The reference species list: valid names, one synonym (9001, of 1001) and a name whose case
// differs from the tables' (1002).
inline QString SpeciesInserts()
{
    return QStringLiteral(
        "INSERT INTO uris_Floranld2017 VALUES (1001, 1001, 'Calluna vulgaris', 0);"
        "INSERT INTO uris_Floranld2017 VALUES (1001, 9001, 'Calluna vulgaris L.', 1);"
        "INSERT INTO uris_Floranld2017 VALUES (1002, 1002, 'Erica Tetralix', 0);"
        "INSERT INTO uris_Floranld2017 VALUES (1003, 1003, 'Succisa pratensis', 0);"
        "INSERT INTO uris_Floranld2017 VALUES (1004, 1004, 'Filipendula ulmaria', 0);"
        "INSERT INTO uris_Floranld2017 VALUES (1006, 1006, 'Molinia caerulea', 0);");
}

// Four plots of two local types (T2, T1, T2, T1), three header rows out of label order, five
// species out of name order; 1005 is not in the species list, 1002's name differs in case.
inline TTable MainTable()
{
    return {
        {"Releve nr", "", "1", "2", "3", "4"},
        {"Zone", "", "a", "b", "c", "d"},
        {"* Loc_type", "", "T2", "T1", "T2", "T1"},
        {"_KORVALEN2_"},
        {"Succisa pratensis", "", "5", "", "3", "", "1003", "Blauwe knoop"},
        {"Erica tetralix", "", "", "7", "7", "", "1002", "Gewone dophei"},
        {"Filipendula ulmaria", "", "", "", "1", "2", "1004", QStringLiteral("Moerasspiréa")},
        {"Anthoxanthum odoratum", "", "1", "", "", "1", "1005", "Gewoon reukgras"},
        {"Calluna vulgaris L.", "", "2", "2", "", "", "9001", "Struikhei"},
    };
}

// Sheet 1 as the import leaves MainTable(): plots T1 (2, 4) before T2 (1, 3), the local-type row
// second, the national-type row above the marker, species by name.
inline QStringList MainTableImported()
{
    return {
        "Releve nr||2|4|1|3",
        "* Loc_type||T1|T1|T2|T2",
        "Zone||b|d|a|c",
        "Landelijk type (DS)",
        "_KORVALEN2_",
        "Anthoxanthum odoratum|||1|1||1005|Gewoon reukgras",
        "Calluna vulgaris L.||2||2||9001|Struikhei",
        "Erica tetralix||7|||7|1002|Gewone dophei",
        QStringLiteral("Filipendula ulmaria|||2||1|1004|Moerasspiréa"),
        "Succisa pratensis||||5|3|1003|Blauwe knoop",
    };
}

inline std::vector<TSpeciesRemark> MainTableRemarks()
{
    return {
        {QStringLiteral("Soortnummer 1005 (Anthoxanthum odoratum) komt niet voor in de KORVALEN-database"), QString()},
        {QStringLiteral("Erica tetralix"), QStringLiteral("Erica Tetralix")},
    };
}

// The sheet row by row, cells joined by "|", empty cells at the end of a row left out.
inline QStringList Rows(const TSheet &sheet)
{
    QStringList rows;
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= sheet.ColCount(); ++c)
            cells << sheet.CellText(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Delimited text with CR LF line ends, in the given code page, with or without byte-order mark.
inline void WriteText(const QString &path, const TTable &table, QChar delimiter,
                      const char *codec = "Windows-1252", bool byteOrderMark = false)
{
    QString text;
    for (const QStringList &row : table)
        text += row.join(delimiter) + QStringLiteral("\r\n");
    QByteArray bytes = byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += QTextCodec::codecForName(codec)->fromUnicode(text);
    WriteBytes(path, bytes);
}

inline bool WholeNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && QString::number(value) == text;
}

// An xlsx workbook holding the table on sheet tableSheet (1 or 2) and a decoy on the other (a
// marker and nothing else); active is the sheet stored as active. Whole numbers as number
// cells, as a spreadsheet keeps them.
inline void WriteXlsx(const QString &path, const TTable &table, int tableSheet = 1, int active = 1)
{
    TWorkbook workbook;
    TSheet &first = workbook.AddSheet(QStringLiteral("Eerste"));
    TSheet &second = workbook.AddSheet(QStringLiteral("Tweede"));
    TSheet &sheet = tableSheet == 1 ? first : second;
    (tableSheet == 1 ? second : first).SetText(1, 1, QStringLiteral("_KORVALEN2_"));
    for (size_t r = 0; r < table.size(); ++r) {
        for (int c = 0; c < table[r].size(); ++c) {
            int number = 0;
            if (WholeNumber(table[r][c], number))
                sheet.SetNumber(int(r) + 1, c + 1, number);
            else
                sheet.SetText(int(r) + 1, c + 1, table[r][c]);
        }
    }
    workbook.SetActiveSheet(active);
    SaveWorkbook(workbook, path);
}

// --- a BIFF8 workbook in a compound file ---

namespace Biff {

using ::Biff::Bof;
using ::Biff::CellHead;
using ::Biff::CompoundFile;
using ::Biff::Put16;
using ::Biff::Put32;
using ::Biff::Record;

// One sheet: texts through the shared string table (UTF-16), whole numbers as NUMBER cells.
inline QByteArray WorkbookStream(const TTable &table)
{
    QByteArray globals;
    Record(globals, 0x0809, Bof(0x0005));
    QByteArray codepage;
    Put16(codepage, 1200);
    Record(globals, 0x0042, codepage);
    const int offsetAt = globals.size() + 4;
    QByteArray bound;
    Put32(bound, 0);
    Put16(bound, 0);
    bound.append(char(5)).append(char(0)).append("Tabel");
    Record(globals, 0x0085, bound);

    QStringList strings;
    QByteArray cells;
    int columns = 0;
    for (size_t r = 0; r < table.size(); ++r) {
        columns = std::max(columns, int(table[r].size()));
        for (int c = 0; c < table[r].size(); ++c) {
            const QString &text = table[r][c];
            if (text.isEmpty())
                continue;
            QByteArray d = CellHead(int(r), c);
            int number = 0;
            if (WholeNumber(text, number)) {
                const double v = number;
                uint64_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                Put32(d, uint32_t(bits));
                Put32(d, uint32_t(bits >> 32));
                Record(cells, 0x0203, d);
            } else {
                Put32(d, uint32_t(strings.size()));
                strings << text;
                Record(cells, 0x00FD, d);
            }
        }
    }
    QByteArray sst;
    Put32(sst, uint32_t(strings.size()));
    Put32(sst, uint32_t(strings.size()));
    for (const QString &s : strings) {
        Put16(sst, uint16_t(s.size()));
        sst.append(char(1));
        for (QChar ch : s)
            Put16(sst, ch.unicode());
    }
    Record(globals, 0x00FC, sst);
    Record(globals, 0x000A, QByteArray());

    QByteArray sheet;
    Record(sheet, 0x0809, Bof(0x0010));
    QByteArray dimensions;
    Put32(dimensions, 0);
    Put32(dimensions, uint32_t(table.size()));
    Put16(dimensions, 0);
    Put16(dimensions, uint16_t(columns));
    Put16(dimensions, 0);
    Record(sheet, 0x0200, dimensions);
    sheet.append(cells);
    Record(sheet, 0x000A, QByteArray());

    QByteArray stream = globals;
    const uint32_t sheetAt = uint32_t(stream.size());
    stream.append(sheet);
    for (int k = 0; k < 4; ++k)
        stream[offsetAt + k] = char((sheetAt >> (8 * k)) & 0xFF);
    return stream;
}


} // namespace Biff

inline void WriteXls(const QString &path, const TTable &table)
{
    WriteBytes(path, Biff::CompoundFile(Biff::WorkbookStream(table)));
}

// A reference database with the species list, the interaction recorder and a temporary folder.
class TImportProject : public ProjectFixture::TProject
{
public:
    TImportProject() : TProject(TEcoSystem::esTerrestrisch, SpeciesInserts()) {}
    QString PathOf(const QString &name) const { return Dir.filePath(name); }
};

} // namespace VegtableFixture
