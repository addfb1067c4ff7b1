// Delimited text into a sheet and back: encodings by byte-order mark, quoting, line ends,
// which fields become numbers, and the TAB / code-page writers.
#include "DelimitedText.h"
#include "KorvalenError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test has its own temporary directory. WriteBytes stores raw bytes there and returns the
// path. Read reads that file into a sheet named "blad", so tests can check that the name survives
// reading.
class WorkbookDelimitedText : public ::testing::Test
{
protected:
    QString WriteBytes(const QByteArray &bytes, const QString &name = QStringLiteral("tabel.csv"))
    {
        const QString path = FDir.filePath(name);
        QFile f(path);
        // EXPECT is used rather than ASSERT, because gtest's ASSERT macros cannot appear in a
        // function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray ReadBytes(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    TSheet Read(const QByteArray &bytes, QChar delimiter = QLatin1Char(';'),
                const TDelimitedReadOptions &options = TDelimitedReadOptions())
    {
        TSheet sheet(QStringLiteral("blad"));
        TDelimitedText::Read(WriteBytes(bytes), delimiter, sheet, options);
        return sheet;
    }

    // QTemporaryDir removes itself and its files on destruction, so every test starts with an
    // empty directory.
    QTemporaryDir FDir;
};

// Builds UTF-16 bytes by hand with the mark for the chosen byte order in front. Each QChar becomes
// two bytes, high byte first for big-endian and low byte first for little-endian.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar ch : text) {
        const char hi = char(ch.unicode() >> 8), lo = char(ch.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

TEST_F(WorkbookDelimitedText, TheByteOrderMarkChoosesTheEncodingElseWindows1252)
{
    // The same two-row text in four encodings must read into the same cells. Without a mark, the
    // file is read as Windows-1252.
    const QString expected = QStringLiteral("Grève;Kruipende boterbloem ë €");
    const QString line = expected + QStringLiteral("\r\n2;3\r\n");
    const struct { const char *Name; QByteArray Bytes; } files[] = {
        {"Windows-1252", QByteArray("Gr\xE8ve;Kruipende boterbloem \xEB \x80\r\n2;3\r\n")},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + line.toUtf8()},
        {"UTF-16 LE", Utf16(line, false)},
        {"UTF-16 BE", Utf16(line, true)},
    };
    for (const auto &f : files) {
        const TSheet sheet = Read(f.Bytes);
        // CellText takes row then column, counting from 1. Joining the first row's two cells with
        // ';' rebuilds the first line.
        EXPECT_EQ(sheet.CellText(1, 1) + QLatin1Char(';') + sheet.CellText(1, 2), expected) << f.Name;
        // Number(2, 2) being 3 shows the field "3" became a number in every encoding.
        EXPECT_EQ(sheet.Number(2, 2), 3) << f.Name;
        EXPECT_EQ(sheet.RowCount(), 2) << f.Name;
        EXPECT_EQ(sheet.Name(), QStringLiteral("blad"));
    }
    // UTF-8 without a mark is taken for Windows-1252, as the tables are.
    EXPECT_EQ(Read(QByteArray("Gr\xC3\xA8ve")).CellText(1, 1), QString::fromUtf8("Gr\xC3\x83\xC2\xA8ve"));
    // Another code page when asked.
    TDelimitedReadOptions latin2;
    // CodecName replaces the fallback code page for a file that has no mark.
    latin2.CodecName = "ISO-8859-2";
    EXPECT_EQ(Read(QByteArray("\xF5"), QLatin1Char(';'), latin2).CellText(1, 1), QStringLiteral("ő"));
}

TEST_F(WorkbookDelimitedText, QuotedFieldsAndEveryLineEnd)
{
    // CRLF, LF and a lone CR each end a row. A quoted field may hold the delimiter, doubled quotes
    // and a newline. The last line needs no line end.
    const TSheet sheet = Read(QByteArray("\"a;b\";\"zeg \"\"hoi\"\"\";\"regel 1\nregel 2\";gewoon\r\n"
                                         "lf;einde\n"
                                         "\n"
                                         "cr;einde\r"
                                         ";;midden leeg;\r\n"
                                         "laatste;zonder einde"));
    EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("a;b"));
    EXPECT_EQ(sheet.CellText(1, 2), QStringLiteral("zeg \"hoi\""));
    EXPECT_EQ(sheet.CellText(1, 3), QStringLiteral("regel 1\nregel 2"));
    EXPECT_EQ(sheet.CellText(1, 4), QStringLiteral("gewoon"));
    EXPECT_EQ(sheet.CellText(2, 2), QStringLiteral("einde"));
    EXPECT_TRUE(sheet.IsEmpty(3, 1)) << "an empty line is an empty row";
    EXPECT_EQ(sheet.CellText(4, 1), QStringLiteral("cr"));
    EXPECT_TRUE(sheet.IsEmpty(5, 1));
    EXPECT_EQ(sheet.CellText(5, 3), QStringLiteral("midden leeg"));
    EXPECT_EQ(sheet.CellText(6, 2), QStringLiteral("zonder einde"));
    // There are six rows, counting the empty line as row 3, and four columns. The line ";;midden
    // leeg;" has four fields because of its trailing empty one.
    EXPECT_EQ(sheet.RowCount(), 6);
    EXPECT_EQ(sheet.ColCount(), 4);
}

TEST_F(WorkbookDelimitedText, OnlyPlainDecimalsBecomeNumbers)
{
    // Only plain decimals become numbers. A leading zero before another digit, an exponent, a plus
    // sign, surrounding spaces, a comma, or a point without digits on both sides keeps a field as
    // text. The 15-digit field becomes a number and the 16-digit one does not.
    const struct { const char *Field; bool IsNumber; double Value; } cases[] = {
        {"3", true, 3},          {"-2.5", true, -2.5},    {"0", true, 0},          {"0.25", true, 0.25},
        {"255", true, 255},      {"123456789012345", true, 123456789012345.0},
        {"007", false, 0},       {"1e3", false, 0},       {"+", false, 0},         {"r", false, 0},
        {"1,5", false, 0},       {" 12", false, 0},       {"12 ", false, 0},       {".5", false, 0},
        {"5.", false, 0},        {"-", false, 0},         {"1234567890123456", false, 0},
        {"\"12\"", false, 0},    {"+3", false, 0},        {"2a", false, 0},
        {"0.000001", true, 1e-6}, {"-0.00000000000001", true, -1e-14}, {"12345.6789", true, 12345.6789},
    };
    // Every field gets a trailing tab, so the line ends with one extra empty field after the last
    // case.
    QByteArray line;
    for (const auto &c : cases)
        line += QByteArray(c.Field) + '\t';
    const TSheet sheet = Read(line, QLatin1Char('\t'));
    int col = 1;
    for (const auto &c : cases) {
        EXPECT_EQ(sheet.Kind(1, col) == TCellKind::Number, c.IsNumber) << c.Field;
        // A number keeps its written form through CellText, for example "0.000001" rather than an
        // exponent form. The reader strips quotes from the quoted field, which leaves the text 12
        // and not a number.
        if (c.IsNumber) {
            EXPECT_EQ(sheet.Number(1, col), c.Value) << c.Field;
            EXPECT_EQ(sheet.CellText(1, col), QString::fromLatin1(c.Field)) << "a number shows as written";
        } else
            EXPECT_EQ(sheet.Text(1, col), QString::fromLatin1(c.Field).remove(QLatin1Char('"'))) << c.Field;
        ++col;
    }

    // Columns kept as text (as the project dialog reads tables) keep "12" as written.
    TDelimitedReadOptions firstTwo;
    // With TextColumns 2, the first two columns stay text whatever they hold. With -1, every
    // column does.
    firstTwo.TextColumns = 2;
    const TSheet partly = Read("12;12;12", QLatin1Char(';'), firstTwo);
    EXPECT_EQ(partly.Kind(1, 2), TCellKind::Text);
    EXPECT_EQ(partly.Kind(1, 3), TCellKind::Number);
    TDelimitedReadOptions all;
    all.TextColumns = -1;
    EXPECT_EQ(Read("12;12;12", QLatin1Char(';'), all).Kind(1, 3), TCellKind::Text);
}

TEST_F(WorkbookDelimitedText, LinesNoTableHasAreRefusedNamingTheFileAndTheLine)
{
    // A one-byte array holding NUL; it is added to the literals separately because a string
    // literal would end at the NUL.
    const QByteArray nul(1, '\0');
    // 65 << 20 gives a line of 65 MB, one MB over the 64 MB limit. 1 << 20 semicolons make
    // 1,048,577 fields, one more than the 1,048,576 allowed.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        const char *Reason;
    } cases[] = {
        {"NUL in a cover", "Releve nr;1;2\r\nCarex;50" + nul + ";\r\n",
         "regel 2 bevat een NUL-teken; het bestand is beschadigd of geen tekst"},
        {"NUL in a quoted name", "a;b\r\nc;d\r\n\"Carex" + nul + " nigra\";5\r\n",
         "regel 3 bevat een NUL-teken; het bestand is beschadigd of geen tekst"},
        {"NUL in UTF-16", Utf16(QStringLiteral("a;b\r\n") + QChar(0) + QStringLiteral(";c\r\n"), false),
         "regel 2 bevat een NUL-teken; het bestand is beschadigd of geen tekst"},
        {"a line of 65 MB", "a;b\r\n" + QByteArray(65 << 20, 'x') + "\r\n",
         "regel 2 is langer dan 64 MB; een tabel heeft zulke regels niet"},
        {"more fields than a sheet has columns", "a;b\r\n" + QByteArray(1 << 20, ';') + "\r\n",
         "regel 2 heeft meer dan 1048576 velden"},
    };
    // Every case must throw. The message names the file with native separators, followed by the
    // reason that gives the line number.
    for (const auto &c : cases) {
        const QString path = WriteBytes(c.Bytes);
        TSheet sheet;
        try {
            TDelimitedText::Read(path, QLatin1Char(';'), sheet);
            ADD_FAILURE() << c.Name << " was read";
        } catch (const EKorvalenError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Bestand '%1' kan niet worden gelezen: %2")
                                       .arg(QDir::toNativeSeparators(path), QString::fromLatin1(c.Reason)))
                << c.Name;
        }
    }
}

TEST_F(WorkbookDelimitedText, TabTextIsUtf8WithoutMarkAndReadsBackTheSame)
{
    TSheet sheet;
    sheet.SetText(1, 1, QStringLiteral("Releve nr"));
    sheet.SetText(1, 2, QStringLiteral("pH é"));
    sheet.SetText(2, 1, QStringLiteral("12"));          // a text that looks like a number
    sheet.SetNumber(2, 2, 5.12);
    sheet.SetNumber(2, 3, -9999);
    sheet.SetBoolean(3, 1, true);
    sheet.SetText(3, 2, QStringLiteral("tab\there"));
    sheet.SetText(3, 3, QStringLiteral("zeg \"x\""));
    sheet.SetNumber(4, 1, 0.1);
    const QString path = FDir.filePath(QStringLiteral("uit_Indicatiewaarden.csv"));
    // WriteTabUtf8 writes UTF-8 without a mark and ends rows with CRLF. It pads each row to the
    // sheet's 3 columns and writes booleans as TRUE. Fields holding a tab or a quote are quoted,
    // with inner quotes doubled.
    TDelimitedText::WriteTabUtf8(sheet, path);

    const QByteArray bytes = ReadBytes(path);
    EXPECT_EQ(bytes, QByteArray("Releve nr\tpH \xC3\xA9\t\r\n"
                                "12\t5.12\t-9999\r\n"
                                "TRUE\t\"tab\there\"\t\"zeg \"\"x\"\"\"\r\n"
                                "0.1\t\t\r\n"));

    TSheet back;
    TDelimitedReadOptions utf8;
    // UTF-8 must be named, because a file without a mark is otherwise read as Windows-1252.
    utf8.CodecName = "UTF-8";
    TDelimitedText::Read(path, QLatin1Char('\t'), back, utf8);
    // CellText is compared rather than kinds: the text "12" reads back as a number but shows the
    // same.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(back.CellText(r, c), sheet.CellText(r, c)) << r << "," << c;
}

TEST_F(WorkbookDelimitedText, CommaSeparatedInTheSystemCodePageWithoutQuoting)
{
    TSheet sheet;
    sheet.SetText(1, 1, QStringLiteral("Soortnummer"));
    sheet.SetText(1, 2, QStringLiteral("Soortnaam"));
    sheet.SetNumber(2, 1, 1234);
    sheet.SetText(2, 2, QStringLiteral("Gewone berenklauw é, ő"));
    const QString path = FDir.filePath(QStringLiteral("soorten.csv"));
    TDelimitedWriteOptions options;
    options.Delimiter = QLatin1Char(',');
    // The expected bytes take the system code page to encode é as one byte and to have no ő, which
    // becomes '?'.
    options.CodecName = TDelimitedText::SystemCodePage();
    options.QuoteFields = false;
    TDelimitedText::Write(sheet, path, options);
    // With QuoteFields false, the comma inside the name is written bare.
    EXPECT_EQ(ReadBytes(path), QByteArray("Soortnummer,Soortnaam\r\n1234,Gewone berenklauw \xE9, ?\r\n"))
        << "no quotes; a character outside the code page becomes '?'";
}

// A big sheet is turned into text in blocks of rows side by side: every row once, in order, in
// every encoding, whatever the number of threads.
TEST_F(WorkbookDelimitedText, BigSheetsComeOutRowByRowWhateverTheThreads)
{
    // The expected text is built alongside the sheet. Every thousandth name holds a tab and is
    // quoted, and rows where r is a multiple of 7 have an empty third field. Row 7, for instance,
    // ends with "3.5", a tab and CRLF.
    const int rows = 13000; // a few blocks and a part of one
    TSheet sheet;
    QString expected;
    for (int r = 1; r <= rows; ++r) {
        const QString name = r % 1000 == 0 ? QStringLiteral("tab\tin %1").arg(r) : QStringLiteral("r\u00E9%1").arg(r);
        sheet.SetText(r, 1, name);
        sheet.SetNumber(r, 2, r * 0.5);
        if (r % 7)
            sheet.SetNumber(r, 3, -r);
        expected += (r % 1000 == 0 ? QLatin1Char('"') + name + QLatin1Char('"') : name) + QLatin1Char('\t')
                    + TSheet::NumberText(r * 0.5) + QLatin1Char('\t') + (r % 7 ? QString::number(-r) : QString())
                    + QStringLiteral("\r\n");
    }
    const struct
    {
        const char *Codec;
        bool Mark;
    } encodings[] = {{"UTF-8", false}, {"UTF-8", true}, {"Windows-1252", false}, {"UTF-16LE", true}};
    for (const auto &encoding : encodings) {
        SCOPED_TRACE(encoding.Codec);
        QTextCodec *codec = QTextCodec::codecForName(encoding.Codec);
        // IgnoreHeader stops the encoder from writing a mark of its own, so a mark is present only
        // when Mark adds U+FEFF.
        const std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
        const QByteArray wanted = encoder->fromUnicode((encoding.Mark ? QString(QChar(0xFEFF)) : QString()) + expected);
        // Every thread count must give byte-identical output: splitting the sheet into blocks may
        // not reorder, drop or repeat rows. The same path is overwritten on each pass.
        for (const int threads : {1, 3, 8}) {
            TDelimitedWriteOptions options;
            options.CodecName = encoding.Codec;
            options.ByteOrderMark = encoding.Mark;
            options.Threads = threads;
            const QString path = FDir.filePath(QStringLiteral("groot.csv"));
            TDelimitedText::Write(sheet, path, options);
            EXPECT_TRUE(ReadBytes(path) == wanted) << threads << " threads";
        }
    }
}

TEST_F(WorkbookDelimitedText, FailuresNameTheFileAndKeepAnExistingOne)
{
    TSheet sheet;
    const QString missing = FDir.filePath(QStringLiteral("ontbreekt.csv"));
    try {
        TDelimitedText::Read(missing, QLatin1Char(';'), sheet);
        ADD_FAILURE() << "read should fail";
    } catch (const EKorvalenError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Bestand '%1' kan niet worden gelezen: het bestand bestaat niet")
                                   .arg(QDir::toNativeSeparators(missing)));
    }
    // Writing into a directory that does not exist throws.
    EXPECT_THROW(TDelimitedText::WriteTabUtf8(sheet, FDir.filePath(QStringLiteral("geen/map/x.csv"))), EKorvalenError);

    const QString existing = WriteBytes("oud\r\n", QStringLiteral("bestaand.csv"));
    TDelimitedWriteOptions unknown;
    unknown.CodecName = "geen-tekenset";
    sheet.SetText(1, 1, QStringLiteral("nieuw"));
    // An unknown codec makes Write throw and leaves the existing file's bytes untouched.
    EXPECT_THROW(TDelimitedText::Write(sheet, existing, unknown), EKorvalenError);
    EXPECT_EQ(ReadBytes(existing), QByteArray("oud\r\n"));
    // The directory still holds only the existing file, hidden files included, so the failed write
    // left nothing behind.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
