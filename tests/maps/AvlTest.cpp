// The ArcView legend reader on small legend texts, and the legend files that ship with the
// program.
#include "Avl.h"
#include "GeneralFunctions.h"
#include "KorvalenEcoParams.h"
#include "KorvalenError.h"
#include "RecordingInteraction.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A legend of two classes (7, 8) with two symbols (9, 10); the body of each case is appended.
const QByteArray TwoClasses = "/3.2\n"
                              "(Legend.1\n"
                              "\tSymType:\t0x02\n"
                              "\tClass:\t7\n"
                              "\tClass:\t8\n"
                              ")\n"
                              "(SymList.2\n"
                              "\tChild:\t9\n"
                              "\tChild:\t10\n"
                              ")\n";

// A case pairs one legend text with checks on what was read and with the expected start of the
// error message; the cases run in order.
struct TReadCase
{
    const char *Name;
    QByteArray Text;
    std::function<void(const TAvl &)> Check; // after a normal read, or after the error
    QString ErrorContains;                   // empty: the read must succeed; "%1": the file
};

std::vector<TReadCase> ReadCases()
{
    return {
        {"fill colour through Color: into the TClr block, outline colour passed by",
         TwoClasses
             + "(BShSym.9\r\n\tOutlineColor:\t12\r\n\tColor:\t11\r\n\tBgColor:\t12\r\n)\r\n"
               "(TClr.12\r\n\tBlue:\t0xffff\r\n)\r\n"
               "(TClr.11\r\n\tRed:\t0xffff\r\n)\r\n"
               "(BShSym.10\n\tColor:\t13\n)\n"
               "(TClr.13\n\tRed:\t0x8000\n\tGreen:\t0x8000\n\tBlue:\t0x8000\n)\n",
         [](const TAvl &avl) {
             // Color: 11 picks TClr.11, a red channel of 0xffff, so the first class gets
             // 0xFFFF0000; the blue block 12, named by the outline and background, is not used for
             // the fill. A grey of 0x8000 per channel gives 0x80 per byte, with 0xFF as alpha.
             ASSERT_EQ(avl.LabelList.size(), 2u);
             EXPECT_EQ(avl.LabelList[0].RGBColor, 0xFFFF0000u);
             EXPECT_EQ(avl.LabelList[1].RGBColor, 0xFF808080u);
         },
         {}},
        {"integers in hexadecimal forms; a channel beyond 16 bits gives no colour",
         "(Legend.1\n\tSymType:\t0x02\n\tClass:\t$7\n\tClass:\t0X8\n)\n"
         "(SymList.2\n\tChild:\tx9\n\tChild:\t 10\n)\n"
         "(BShSym.9\n\tColor:\t0xb\n)\n(TClr.11\n\tGreen:\t$ff00\n)\n"
         "(BShSym.10\n\tColor:\t12\n)\n(TClr.12\n\tRed:\t0x10000\n\tGreen:\t0xffff\n)\n",
         [](const TAvl &avl) {
             // "$7", "0X8", "x9", " 10" and "0xb" are all read as integers. Green $ff00 gives
             // 0xFF00FF00. A red of 0x10000 gives the second class colour 0, even though its green
             // is valid.
             ASSERT_EQ(avl.LabelList.size(), 2u);
             EXPECT_EQ(avl.LabelList[0].RGBColor, 0xFF00FF00u);
             EXPECT_EQ(avl.LabelList[1].RGBColor, 0u);
         },
         {}},
        {"class values, quotes dropped, a class without its block keeps its creation values",
         TwoClasses
             + "(LClass.8\n\tIsText:\t0\n\tLabel:\t\"5 - 6.5 (matig)\"\n\tMinStr:\t\"5\"\n"
               "\tMinNum:\t5.00000000000000\n\tMaxNum:\t\"6.5\"\n)\n",
         [](const TAvl &avl) {
             ASSERT_EQ(avl.LabelList.size(), 2u);
             // Class 7 has no LClass block, so it keeps the values it was created with: "-", -999
             // and 0.
             const TAvlLabel &untouched = avl.LabelList[0];
             EXPECT_EQ(untouched.Description, "-");
             EXPECT_EQ(untouched.CodeStr, "-");
             EXPECT_EQ(untouched.CodeNum, -999.0);
             EXPECT_EQ(untouched.MinNum, 0.0);
             EXPECT_EQ(untouched.MaxNum, 0.0);
             EXPECT_EQ(untouched.RGBColor, 0u);
             // The quotes around "5" and "6.5" are dropped, and the checks take CodeStr "5" and
             // CodeNum 5 from this block.
             const TAvlLabel &read = avl.LabelList[1];
             EXPECT_EQ(read.Description, "5 - 6.5 (matig)");
             EXPECT_EQ(read.CodeStr, "5");
             EXPECT_EQ(read.CodeNum, 5.0);
             EXPECT_EQ(read.MinNum, 5.0);
             EXPECT_EQ(read.MaxNum, 6.5);
             // The lookup by code returns the label in the list itself, and null for a code that
             // no class has.
             EXPECT_EQ(avl.GetLabelByCode("5"), &read);
             EXPECT_EQ(avl.GetLabelByCode("-"), &untouched);
             EXPECT_EQ(avl.GetLabelByCode("6"), nullptr);
         },
         {}},
        {"a second legend block adds only its own classes",
         TwoClasses + "(Legend.3\n\tSymType:\t0x02\n\tClass:\t20\n)\n"
                      "(LClass.20\n\tLabel:\t\"derde\"\n)\n(LClass.8\n\tLabel:\t\"tweede\"\n)\n",
         [](const TAvl &avl) {
             // Legend.3 appends class 20 after 7 and 8, while LClass.8 still fills the second
             // label.
             ASSERT_EQ(avl.LabelList.size(), 3u);
             EXPECT_EQ(avl.LabelList[0].Description, "-");
             EXPECT_EQ(avl.LabelList[1].Description, "tweede");
             EXPECT_EQ(avl.LabelList[2].Description, "derde");
         },
         {}},
        {"the last of two AVStr blocks gives the label field",
         "(AVStr.3\n\tS:\t\"GVG\"\n)\n(AVStr.4\n\ts:\t\"EIV\"\n)\n",
         [](const TAvl &avl) {
             // The lower-case key "s" is read as well, and the later block wins; with no Legend
             // block there are no labels.
             EXPECT_EQ(avl.LabelField, "EIV");
             EXPECT_TRUE(avl.LabelList.empty());
         },
         {}},
        {"Windows-1252 text",
         TwoClasses + "(LClass.7\n\tLabel:\t\"Oever met \xEB" "ffen \x80 en \xB5mol\"\n)\n",
         [](const TAvl &avl) {
             // The expected text is the same letters as the file's Windows-1252 bytes, written
             // here in UTF-8.
             ASSERT_EQ(avl.LabelList.size(), 2u);
             EXPECT_EQ(avl.LabelList[0].Description,
                       QString::fromUtf8("Oever met \xC3\xAB" "ffen \xE2\x82\xAC en \xC2\xB5mol"));
         },
         {}},
        {"the end of the file inside a class block keeps what the block set",
         TwoClasses + "(LClass.7\n\tLabel:\t\"laag\"\n\tMinNum:\t1.5",
         [](const TAvl &avl) {
             // The block breaks off after MinNum, so Label and MinNum are kept and MaxNum stays 0.
             ASSERT_EQ(avl.LabelList.size(), 2u);
             EXPECT_EQ(avl.LabelList[0].Description, "laag");
             EXPECT_EQ(avl.LabelList[0].MinNum, 1.5);
             EXPECT_EQ(avl.LabelList[0].MaxNum, 0.0);
         },
         {}},
        {"a symbol whose colour block is missing consumes the rest of the file",
         TwoClasses + "(BShSym.9\n\tColor:\t11\n)\n(LClass.7\n\tLabel:\t\"laag\"\n)\n",
         [](const TAvl &avl) {
             // The search for TClr.11 runs to the end of the file, so LClass.7 is never read: its
             // description stays "-" and its colour 0.
             ASSERT_EQ(avl.LabelList.size(), 2u);
             EXPECT_EQ(avl.LabelList[0].RGBColor, 0u);
             EXPECT_EQ(avl.LabelList[0].Description, "-");
         },
         {}},
        {"a decimal comma is no number; the classes read before stay",
         TwoClasses + "(LClass.7\n\tLabel:\t\"laag\"\n\tMinNum:\t2,5\n)\n",
         [](const TAvl &avl) {
             ASSERT_EQ(avl.LabelList.size(), 2u);
             EXPECT_EQ(avl.LabelList[0].Description, "laag");
         },
         "Legendabestand '%1', regel 13: '2,5' is geen getal"},
        {"a class number that is no integer",
         "(Legend.1\n\tSymType:\t0x02\n\tClass:\tzeven\n)\n", {},
         "Legendabestand '%1', regel 3: 'zeven' is geen geheel getal"},
        {"more symbols than classes",
         "(Legend.1\n\tSymType:\t0x02\n\tClass:\t7\n)\n"
         "(SymList.2\n\tChild:\t9\n\tChild:\t10\n)\n"
         "(BShSym.9\n\tColor:\t11\n)\n(TClr.11\n\tRed:\t0xffff\n)\n"
         "(BShSym.10\n\tColor:\t12\n)\n(TClr.12\n\tRed:\t0xffff\n)\n",
         [](const TAvl &avl) {
             ASSERT_EQ(avl.LabelList.size(), 1u);
             EXPECT_EQ(avl.LabelList[0].RGBColor, 0xFFFF0000u);
         },
         "Legendabestand '%1', regel 15: symbool 10 hoort bij geen legendaklasse"},
        {"a symbol block before the legend block",
         "(SymList.2\n\tChild:\t9\n)\n(BShSym.9\n\tColor:\t11\n)\n(TClr.11\n)\n"
         "(Legend.1\n\tSymType:\t0x02\n\tClass:\t7\n)\n",
         {}, "Legendabestand '%1', regel 4: symbool 9 hoort bij geen legendaklasse"},
        {"a line longer than the limit",
         TwoClasses + "(LClass.7\n\tLabel:\t\"" + QByteArray(TAvl::MaxLineBytes, 'a') + "\"\n)\n",
         {}, "Legendabestand '%1', regel 12: de regel is langer dan 65536 bytes"},
    };
}

// An ASSERT here ends only this helper; the caller goes on to read whatever was written.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(AvlReader, ReadsTheLegendBlocksAndReportsBrokenFilesByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const TReadCase &c : ReadCases()) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own file, and the path contains a space, so the expected message must
        // quote the full path as given.
        const QString path = dir.filePath(QStringLiteral("legenda %1.avl").arg(++n));
        WriteFile(path, c.Text);
        TAvl avl;
        QString error;
        // When the read throws, the message is kept and the case's check still runs on what was
        // read up to the error.
        try {
            avl.Read(path);
        } catch (const EKorvalenError &e) {
            error = e.Message();
        }
        // An empty ErrorContains means the read must succeed. Otherwise the message must start
        // with that text, with %1 replaced by the path; any text after it is allowed.
        if (c.ErrorContains.isEmpty())
            EXPECT_EQ(error, QString());
        else
            EXPECT_TRUE(error.startsWith(c.ErrorContains.arg(path))) << error.toStdString();
        if (c.Check)
            c.Check(avl);
    }

    // A line of exactly the limit, with CR LF, is still read.
    const QString longest = dir.filePath(QStringLiteral("langste.avl"));
    const QByteArray label = "\tLabel:\t\"";
    // The line is 9 bytes of prefix, MaxLineBytes - 10 bytes of 'a' and one closing quote, so
    // exactly MaxLineBytes long, and the CR LF is not counted. The failing case above has
    // MaxLineBytes bytes of 'a' alone, so its line is longer than the limit.
    WriteFile(longest, TwoClasses + "(LClass.7\r\n" + label
                           + QByteArray(TAvl::MaxLineBytes - label.size() - 1, 'a') + "\"\r\n)\r\n");
    TAvl avl;
    EXPECT_NO_THROW(avl.Read(longest));
    ASSERT_EQ(avl.LabelList.size(), 2u);
    // The description holds the 'a's alone, without the quotes.
    EXPECT_EQ(avl.LabelList[0].Description.size(), TAvl::MaxLineBytes - label.size() - 1);

    // A file that is not there must give the "cannot be opened" message, with its path.
    const QString missing = dir.filePath(QStringLiteral("ontbreekt.avl"));
    try {
        TAvl().Read(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Legendabestand '%1' kan niet worden geopend").arg(missing)))
            << e.Message().toStdString();
    }
}

// The legends the program ships: the six value legends that the value map looks up, and the six
// difference legends of the comparison, each with contiguous classes at one-decimal bounds (the
// maps write the bounds with one decimal) and one "No Data" class that the maps leave out.
TEST(AvlReader, ShippedLegendsHaveContiguousClassesAndOneNoDataClass)
{
    // The recorder catches any message the legend lookups would show the user; the check below
    // requires that there is none.
    TRecordingInteraction rec;
    TScopedInteraction scoped(rec);
    TEcoParams params;
    params.Load(TEcoSystem::esTerrestrisch);
    const QString folder = QStringLiteral(KORVALEN_BIN_DIR "/");

    struct TShipped
    {
        QString Path;
        bool Difference;
    };
    std::vector<TShipped> legends;
    for (int i = 0; i < params.ItemCount(); ++i) {
        // Each terrestrial parameter gives two legends: its value legend through
        // GetLegendFileName, and its difference legend from LegendDivFile in the legenda folder.
        legends.push_back({GetLegendFileName(folder, uint8_t(i)), false});
        legends.push_back({folder + "legenda/" + params[i].LegendDivFile + ".avl", true});
    }
    // The streamed text is built only when the expectation fails, so front() is read only when
    // there is a call.
    EXPECT_TRUE(rec.Calls.empty()) << rec.Calls.front().Text.toStdString();

    for (const TShipped &legend : legends) {
        SCOPED_TRACE(legend.Path.toStdString());
        TAvl avl;
        ASSERT_NO_THROW(avl.Read(legend.Path));
        EXPECT_FALSE(avl.LabelField.isEmpty());

        std::vector<TAvlLabel> classes;
        int noData = 0;
        QSet<QString> descriptions;
        for (const TAvlLabel &label : avl.LabelList) {
            // An alpha byte of 0xFF shows that a colour was found for the class; a missing or
            // out-of-range colour gives 0.
            EXPECT_EQ(label.RGBColor >> 24, 0xFFu) << label.Description.toStdString();
            descriptions.insert(label.Description);
            if (label.Description == QLatin1String("No Data"))
                ++noData;
            else
                classes.push_back(label);
        }
        EXPECT_EQ(noData, 1);
        // No two labels share a description, because the set is as large as the list.
        EXPECT_EQ(descriptions.size(), int(avl.LabelList.size()));
        ASSERT_GE(classes.size(), 5u);
        for (size_t k = 0; k < classes.size(); ++k) {
            const TAvlLabel &c = classes[k];
            EXPECT_LT(c.MinNum, c.MaxNum) << c.Description.toStdString();
            // A bound must survive rounding to one decimal: 6.5 gives 65 and back 6.5, whereas
            // 6.55 would become 6.6 and fail.
            EXPECT_EQ(std::round(c.MinNum * 10) / 10, c.MinNum) << c.Description.toStdString();
            EXPECT_EQ(std::round(c.MaxNum * 10) / 10, c.MaxNum) << c.Description.toStdString();
            if (k > 0) {
                // Each class starts where the previous one ended.
                EXPECT_EQ(classes[k - 1].MaxNum, c.MinNum) << c.Description.toStdString();
            }
            if (legend.Difference) {
                // Difference legends are symmetric about zero: the first minimum is minus the last
                // maximum, so -2.0 pairs with 2.0.
                EXPECT_EQ(c.MinNum, -classes[classes.size() - 1 - k].MaxNum)
                    << c.Description.toStdString();
            }
        }
        // The missing value is left to the class "type zonder EIV" of the maps.
        EXPECT_GT(classes.front().MinNum, -9999.0);
    }
}
