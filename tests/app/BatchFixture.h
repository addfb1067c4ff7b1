#pragma once
// Small inputs of a batch run made by the tests themselves: a reference database from the
// compiled-in schema with a few species, a TAB-separated batch table, a "Groepen.xlsx" with class
// bounds, and readers for what the run writes.

#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "SqlCipher.h"
#include "Workbook.h"
#include "WorkbookFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace BatchFixture {

// The six terrestrial indicator tables in site-factor order; the pH table is that of landscape
// number 2 (index 1), which every test run uses.
inline QStringList IndicatorTables()
{
    return {QStringLiteral("pH_H2O_Hogere_zandgronden"), QStringLiteral("Trofie_Heel_Nederland"),
            QStringLiteral("GVG_Heel_Nederland"),        QStringLiteral("GLG_Hoogveen"),
            QStringLiteral("Zout_Wadden"),               QStringLiteral("Kwel_hogere_zandgronden")};
}
constexpr int Landscape = 2;

// One species of the reference database: a row in every indicator table, unless HasRows is
// false (the species then gets the default weight and no value).
struct TReferenceSpecies
{
    int Nr;
    QString Name;
    QString Dutch;
    bool HasRows;
    bool Fixed;
    int Weight;
    std::array<double, 6> Values; // per site factor
    QString GrowthForm;
};

// 101 and 102 anchor the computation; 103 is free; 104 is a moss (the growth form a run may
// leave out); 105 has no rows at all.
inline std::vector<TReferenceSpecies> ReferenceSpecies()
{
    return {
        {101, "Carex nigra", "Zwarte zegge", true, true, 10, {4.5, 2.0, 20, 40, 0.5, 1.0}, "Kruid"},
        {102, "Calluna vulgaris", "Struikhei", true, true, 20, {6.5, 4.0, 60, 90, 1.5, 2.0}, "Dwergstruik"},
        {103, "Molinia caerulea", "Pijpenstrootje", true, false, 33, {5.0, 3.0, 40, 70, 1.0, 1.5}, "Gras"},
        {104, "Sphagnum palustre", "Gewoon veenmos", true, true, 10, {3.5, 1.0, 5, 10, 0.2, 0.5}, "Mos"},
        {105, "Galium aparine", "Kleefkruid", false, false, 0, {0, 0, 0, 0, 0, 0}, "Kruid"},
    };
}

// A plain Korvalen.db3 (the program encrypts it on its first opening).
inline void MakeReferenceDatabase(const QString &folder)
{
    InitKorvalenResources();
    TSqlCipherDatabase db;
    db.Open(QDir(folder).filePath(DatabaseFileName), QString(), true);
    db.Exec(LoadResourceText(QStringLiteral("schema.sql")));
    db.Exec(QStringLiteral("INSERT INTO versie VALUES ('test 1')"));
    TSqlStatement growth = db.Prepare(QStringLiteral("INSERT INTO levensengroeivormen VALUES (?, ?)"));
    const QStringList tables = IndicatorTables();
    for (const TReferenceSpecies &s : ReferenceSpecies()) {
        growth.BindInt(1, s.Nr);
        growth.BindText(2, s.GrowthForm);
        growth.Step();
        growth.Reset();
        if (!s.HasRows)
            continue;
        for (int i = 0; i < tables.size(); ++i) {
            TSqlStatement row = db.Prepare(
                QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)")
                    .arg(TSqlCipherDatabase::QuoteIdentifier(tables.at(i))));
            row.BindInt(1, s.Nr);
            row.BindText(2, s.Name);
            row.BindText(3, s.Dutch);
            row.BindInt(4, s.Fixed ? -1 : 0);
            row.BindInt(5, s.Weight);
            row.BindDouble(6, s.Values[size_t(i)]);
            row.Step();
        }
    }
    db.Close();
}

// Covers of the five species in six plots; plot 6 holds only 105, which has no value.
inline std::vector<std::array<int, 6>> Covers()
{
    return {
        {5, 0, 10, 0, 0, 0}, // 101: plot 1 alone, so plot 1 takes its values
        {0, 8, 10, 0, 0, 0}, // 102
        {0, 4, 0, 0, 6, 0},  // 103
        {0, 0, 0, 7, 0, 0},  // 104: plot 4 alone
        {0, 0, 0, 0, 0, 3},  // 105: plot 6 alone
    };
}

// The batch table: a plot-number row and the marker row with the local vegetation types, then
// one line per species: name, an unread field, six covers, number, Dutch name. Windows-1252.
inline void WriteBatchTable(const QString &path, const QStringList &plotNumbers = {"1", "2", "3", "4", "5", "6"},
                            const std::vector<std::array<int, 6>> &covers = Covers())
{
    QStringList lines;
    lines << QStringLiteral("Opnamenummer\t\t") + plotNumbers.join(QLatin1Char('\t'));
    lines << QStringLiteral("_KORVALEN2_\t\tA\tA\tB\tB\tC\tC");
    const auto species = ReferenceSpecies();
    for (size_t n = 0; n < species.size(); ++n) {
        QStringList fields = {species[n].Name, QString()};
        for (int c : covers[n])
            fields << (c ? QString::number(c) : QString());
        fields << QString::number(species[n].Nr) << species[n].Dutch;
        lines << fields.join(QLatin1Char('\t'));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QTextCodec::codecForName("Windows-1252")->fromUnicode(lines.join(QStringLiteral("\r\n")) + "\r\n"));
}

// "Groepen.xlsx": one sheet per caption with the bounds in A1 .. A11.
inline void WriteGroepen(const QString &path, const QStringList &sheetNames,
                         const std::vector<std::array<double, 11>> &bounds)
{
    TWorkbook workbook;
    for (int s = 0; s < sheetNames.size(); ++s) {
        TSheet &sheet = workbook.AddSheet(sheetNames.at(s));
        for (int k = 0; k < 11; ++k)
            sheet.SetNumber(k + 1, 1, bounds.at(size_t(s))[size_t(k)]);
    }
    SaveWorkbook(workbook, path);
}

// Bounds lo, lo + step, ..., lo + 10 step.
inline std::array<double, 11> Bounds(double lo, double step)
{
    std::array<double, 11> b{};
    for (int k = 0; k < 11; ++k)
        b[size_t(k)] = lo + k * step;
    return b;
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Lines of a text file without their CR LF.
inline QStringList ReadLines(const QString &path, const char *codec = "UTF-8")
{
    const QString text = QTextCodec::codecForName(codec)->toUnicode(ReadBytes(path));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The files of a folder, sorted.
inline QStringList FileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace BatchFixture
