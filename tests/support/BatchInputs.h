#pragma once
// Generated inputs of a batch run, for the tests, the batch benchmarks and for anyone who wants
// to time a run by hand (build/bench/make_batch_inputs):
//  - a TAB-separated batch table of `plots` plots by `species` species with about `fill` of the
//    covers present (cover 1..9, placed at random, the same table for the same seed), absent
//    covers written "0" as spreadsheets export them, two header lines (plot numbers, 40 local
//    types), CR LF line ends;
//  - a plain reference database Korvalen.db3 with a row for every species in every terrestrial
//    indicator table (the five site-factor tables and the seven pH tables), 40 % of them fixed.

#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "SqlCipher.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace BatchInputs {

// The two header lines of a generated batch table: plot numbers, then the marker line with 40
// local types.
inline std::string TableHeader(uint32_t plots)
{
    std::string line = "Opnamenummer\t";
    for (uint32_t p = 1; p <= plots; ++p)
        line += "\t" + std::to_string(p);
    line += "\r\n_KORVALEN2_\t";
    for (uint32_t p = 1; p <= plots; ++p)
        line += "\tT" + std::to_string(p % 40);
    line += "\r\n";
    return line;
}

// Number of covers written.
inline uint64_t WriteTable(const QString &path, uint32_t plots, int species, double fill, uint64_t seed = 20240601)
{
    std::FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path.toStdString());
    std::string line = TableHeader(plots);
    std::fwrite(line.data(), 1, line.size(), f);

    std::mt19937_64 random(seed);
    std::geometric_distribution<uint32_t> gap(fill);
    std::uniform_int_distribution<int> cover(1, 9);
    uint64_t covers = 0;
    for (int s = 1; s <= species; ++s) {
        line = "Species " + std::to_string(s) + "\t";
        uint32_t next = gap(random);
        for (uint32_t p = 0; p < plots; ++p) {
            line += '\t';
            if (p == next) {
                line += char('0' + cover(random));
                ++covers;
                next = p + 1 + gap(random);
            } else {
                line += '0';
            }
        }
        line += "\t" + std::to_string(s) + "\tSoort " + std::to_string(s) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    if (std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    return covers;
}

// Value ranges of the site factors (pH, trophic level, GVG, GLG, salinity, seepage).
inline void WriteReferenceDatabase(const QString &folder, int species, uint32_t seed = 7)
{
    const double low[6] = {3.5, 1, 0, 10, 0, 0};
    const double high[6] = {8.0, 9, 150, 200, 3, 3};
    InitKorvalenResources();
    const QString path = QDir(folder).filePath(DatabaseFileName);
    QFile::remove(path);
    TSqlCipherDatabase db;
    db.Open(path, QString(), true);
    db.Exec(LoadResourceText(QStringLiteral("schema.sql")));
    db.Exec(QStringLiteral("INSERT INTO versie VALUES ('bench')"));
    // The five site-factor tables (factors 1 to 5), then the seven pH tables (factor 0).
    const QStringList tables = IndicatorTableNames().mid(0, 12);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    db.BeginTransaction();
    for (int t = 0; t < tables.size(); ++t) {
        const int factor = t < 5 ? t + 1 : 0;
        TSqlStatement row = db.Prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)")
                                           .arg(TSqlCipherDatabase::QuoteIdentifier(tables.at(t))));
        for (int s = 1; s <= species; ++s) {
            row.BindInt(1, s);
            row.BindText(2, QStringLiteral("Species %1").arg(s));
            row.BindText(3, QStringLiteral("Soort %1").arg(s));
            row.BindInt(4, unit(random) < 0.4 ? -1 : 0);
            row.BindInt(5, 1 + int(unit(random) * 30));
            row.BindDouble(6, low[factor] + unit(random) * (high[factor] - low[factor]));
            row.Step();
            row.Reset();
        }
    }
    db.Commit();
    db.Close();
}

} // namespace BatchInputs
