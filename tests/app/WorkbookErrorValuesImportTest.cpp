// Error values in a user's .xls vegetation table where the import needs a number. They read as
// their text ("#N/A"), never as a number, so they take the import's way for any other cell that
// holds no number, which names the cell; formula results beside them are read as they stand.
// The tables are .xls files that Gnumeric wrote (tests/data/workbooks, see its README).

#include "VegtableFixture.h"
#include "FailureText.h"

#include "KorvalenVegtableImport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace VegtableFixture;

namespace {

QString Fixture(const char *name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data/workbooks/"))
           + QString::fromLatin1(name);
}

TVegtableSources Sources(const QString &table)
{
    TVegtableSources sources;
    sources.VegTable = table;
    sources.ProjectFormat = 1;
    return sources;
}

// The cover of a species in a plot of the imported sheet, found by the species' name and the
// plot's number in row 1.
QString Cover(const TSheet &sheet, const QString &species, const QString &plot)
{
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        if (sheet.CellText(r, 1) != species)
            continue;
        for (int c = 3; c <= sheet.ColCount(); ++c)
            if (sheet.CellText(1, c) == plot)
                return sheet.CellText(r, c);
    }
    return QStringLiteral("<niet gevonden>");
}

} // namespace

TEST(WorkbookErrorValuesImport, ACoverThatIsAnErrorValueIsNamedAsAnyCoverThatIsNoNumber)
{
    TImportProject project;
    TVegtableImport import(*project.Db);
    const TWorkbook workbook = import.Build(Sources(Fixture("bedekking-fout.xls")));
    QStringList warnings;
    for (const auto &call : project.Ui.Calls)
        if (call.Kind == QLatin1String("warning"))
            warnings << call.Text;
    EXPECT_EQ(Str(warnings),
              std::vector<std::string>{Str(QStringLiteral(
                  "1 bedekking in de vegetatietabel is geen geheel getal (zoals r, +, 2a of 5%). Zulke bedekkingen "
                  "tellen in de berekening als afwezig; zet ze om in getallen om ze mee te laten tellen.\n"
                  "opname 11, Erica tetralix: '#N/A'"))});
    const TSheet &sheet = workbook.Sheet(1);
    EXPECT_EQ(Cover(sheet, QStringLiteral("Erica tetralix"), QStringLiteral("11")), QStringLiteral("#N/A"));
    // Results of formulas: =1+2 and =SUM(C3:D3).
    EXPECT_EQ(Cover(sheet, QStringLiteral("Calluna vulgaris"), QStringLiteral("12")), QStringLiteral("3"));
    EXPECT_EQ(Cover(sheet, QStringLiteral("Succisa pratensis"), QStringLiteral("13")), QStringLiteral("4"));
}

TEST(WorkbookErrorValuesImport, ASpeciesNumberThatIsAnErrorValueIsNamedAsAnyMissingNumber)
{
    TImportProject project;
    TVegtableImport import(*project.Db);
    EXPECT_EQ(Failure([&] { import.Build(Sources(Fixture("soortnummer-fout.xls"))); }),
              QStringLiteral("Rij 4 van de vegetatietabel ('Erica tetralix') heeft geen soortnummer in kolom 6."));
}
