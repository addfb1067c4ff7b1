// Writes the inputs of the batch benchmark into a folder, to time a batch run by hand:
//
//   build/bench/make_batch_inputs <folder> [plots [species [fill]]]     (20000 2000 0.01)
//   build/bin/korvalen <folder>/tabel.csv 2        after copying korvalen beside Korvalen.db3
//
// The folder gets tabel.csv (about 80 MB at the default size) and a plain Korvalen.db3; the
// program encrypts the database the first time it opens it.

#include "BatchInputs.h"

#include <QCoreApplication>
#include <QDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [plots [species [fill]]]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const uint32_t plots = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 20000;
    const int species = argc > 3 ? std::atoi(argv[3]) : 2000;
    const double fill = argc > 4 ? std::atof(argv[4]) : 0.01;
    if (plots == 0 || species <= 0 || species > 65535 || !(fill > 0 && fill <= 1)) {
        std::fprintf(stderr, "plots > 0, species 1..65535, fill in (0, 1]\n");
        return 2;
    }
    try {
        QDir().mkpath(folder);
        const uint64_t covers = BatchInputs::WriteTable(QDir(folder).filePath(QStringLiteral("tabel.csv")), plots, species, fill);
        BatchInputs::WriteReferenceDatabase(folder, species);
        std::printf("%s: tabel.csv (%u plots x %d species, %llu covers) and Korvalen.db3\n", argv[1], plots, species,
                    static_cast<unsigned long long>(covers));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
