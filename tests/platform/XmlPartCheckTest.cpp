// The check that an XML part of a package just written is whole: what a piece lost from the
// middle of a buffer leaves behind must not pass, and what libxlsxwriter writes must, however the
// bytes arrive.

#include "XmlPartCheck.h"

#include <gtest/gtest.h>

namespace {

// Fed in pieces of `piece` bytes (0: all at once).
QString Check(const QByteArray &xml, size_t piece = 0, qint64 *rows = nullptr, qint64 *cells = nullptr)
{
    // Watch takes a parent and a child element name and returns a handle for Count; the expected
    // figures below (2 rows, 4 cells) match the children of sheetData that are row elements and
    // the children of row that are c elements.
    TXmlPartCheck check;
    const int watchedRows = check.Watch("sheetData", "row");
    const int watchedCells = check.Watch("row", "c");
    // A piece of 0 makes the step one byte longer than the buffer, so the loop runs once with all
    // of it; a 100-byte part gets step 101 and a single Feed of 100 bytes. For an empty buffer the
    // loop never runs, and Finish alone must refuse it.
    const size_t step = piece ? piece : size_t(xml.size()) + 1;
    // The last piece is what is left; 10 bytes in pieces of 3 are fed as 3, 3, 3 and 1.
    for (size_t at = 0; at < size_t(xml.size()); at += step)
        check.Feed(xml.constData() + at, std::min(step, size_t(xml.size()) - at));
    // The counts are read only after Finish, once the whole part has been seen.
    const QString problem = check.Finish();
    if (rows)
        *rows = check.Count(watchedRows);
    if (cells)
        *cells = check.Count(watchedCells);
    return problem;
}

// The declaration ends in a newline, so every part built on it has white space between the
// declaration and the root, which must pass.
const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// It holds what the check must accept: decimal and hex character references, a comment containing
// "->", an attribute in single quotes and a newline after the root. Its two rows hold three cells
// and one cell, which gives the counts of 2 and 4.
const QByteArray SheetXml =
    Declaration
    + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<dimension ref=\"A1:C2\"/><sheetData>"
      "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>0.94</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>a &amp; b &lt; &#233;&#x20AC;</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c></row>"
      "</sheetData><!-- the end -> --><pageMargins left=\"0.7\" right='0.7'/></worksheet>\n";

TEST(XmlPartCheck, AWholePartPassesInPiecesOfAnySizeAndItsRowsAndCellsAreCounted)
{
    // Pieces of 1, 2, 3 and 7 bytes cut through tags, references and multi-byte UTF-8 at different
    // offsets; 64 cuts it only a few times.
    for (const size_t piece : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(7), size_t(64)}) {
        // Both counts start at -1, so one that Check never writes shows up as a failure.
        qint64 rows = -1, cells = -1;
        EXPECT_EQ(Check(SheetXml, piece, &rows, &cells), QString()) << piece;
        EXPECT_EQ(rows, 2) << piece;
        EXPECT_EQ(cells, 4) << piece;
    }
    // The counts an element states of itself hold.
    EXPECT_EQ(Check(Declaration + "<sst count=\"5\" uniqueCount=\"2\"><si><t>a</t></si><si><t/></si></sst>"), QString());
    // A self-closing dxfs with count 0 has no children, and that matches.
    EXPECT_EQ(Check(Declaration + "<styleSheet><fonts count=\"1\"><font/></fonts><dxfs count=\"0\"/></styleSheet>"),
              QString());
    // The size of a vt:vector is a stated count as well, here met by two vt:variant children.
    EXPECT_EQ(Check(Declaration + "<Properties><vt:vector size=\"2\" baseType=\"variant\"><vt:variant/>"
                                  "<vt:variant/></vt:vector></Properties>"),
              QString());
}

// Name appears in each failure message, next to the piece size.
struct TXmlCase
{
    const char *Name;
    QByteArray Xml;
};

// Every case, whole and in pieces of each size given, refused or passed.
void ExpectEach(const std::vector<TXmlCase> &cases, std::initializer_list<size_t> pieces, bool passes)
{
    // An empty message from Finish means the part passed, so isEmpty is compared with the expected
    // outcome.
    for (const TXmlCase &part : cases)
        for (const size_t piece : pieces)
            EXPECT_EQ(Check(part.Xml, piece).isEmpty(), passes) << part.Name << " in pieces of " << piece;
}

// A sheet of one row around `cells`, and around one inline text.
QByteArray InRow(const QByteArray &cells)
{
    // Wrapping a fragment in a whole sheet means a case can only fail because of the fragment
    // itself.
    return Declaration + "<worksheet><sheetData><row r=\"1\">" + cells + "</row></sheetData></worksheet>";
}
// The text goes into an inline string cell, where references, CDATA and character rules apply.
QByteArray InText(const QByteArray &text) { return InRow("<c><is><t>" + text + "</t></is></c>"); }

TEST(XmlPartCheck, WhatAPieceCutFromTheMiddleLeavesIsFound)
{
    // head leaves sheetData and the root open, and each case closes them, damages them or leaves
    // them open.
    const QByteArray head = Declaration + "<worksheet><sheetData>";
    const std::vector<TXmlCase> cases = {
        // The text the full disk left in a real sheet: a tag cut off inside another.
        {"tag in attribute", head + "<row r=\"90\"><c r=\"I<c r=\"F91\"><v>1</v></c></row></sheetData></worksheet>"},
        {"end tag of another element", head + "<row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData></worksheet>"},
        {"cut inside a tag", head + "<row r=\"1\"><c r=\"A1\"></sheetData></worksheet>"},
        {"cut inside a name", head + "<row r=\"1\"></ro></sheetData></worksheet>"},
        {"cut entity", head + "<row><c><is><t>a &am</t></is></c></row></sheetData></worksheet>"},
        {"unknown entity", head + "<row><c><is><t>a &nbsp;</t></is></c></row></sheetData></worksheet>"},
        {"unquoted attribute", head + "<row r=1></row></sheetData></worksheet>"},
        {"attributes run together", head + "<row r=\"1\"spans=\"1:1\"></row></sheetData></worksheet>"},
        {"ends early", head + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
        {"ends inside the root's end tag", head + "</sheetData></works"},
        {"ends inside a comment", head + "</sheetData></worksheet><!-- a"},
        {"text after the root", head + "</sheetData></worksheet>w"},
        {"second root", head + "</sheetData></worksheet><worksheet/>"},
        {"nothing", QByteArray()},
        {"only the declaration", Declaration},
        {"fewer shared strings than stated",
         Declaration + "<sst count=\"3\" uniqueCount=\"3\"><si><t>a</t></si><si><t>b</t></si></sst>"},
        {"fewer fonts than stated", Declaration + "<styleSheet><fonts count=\"2\"><font/></fonts></styleSheet>"},
        {"a count that is no number", Declaration + "<styleSheet><fonts count=\"2x\"><font/></fonts></styleSheet>"},
    };
    // Byte-by-byte feeding tests that state carries across every cut; pieces of 5 split tags and
    // references at uneven points.
    ExpectEach(cases, {0, 1, 5}, false);
}

// What XML itself forbids, which a damaged buffer can hold while every tag still closes: bytes
// that are no UTF-8, characters XML does not allow, markup in the wrong place.
TEST(XmlPartCheck, WhatXmlForbidsIsRefused)
{
    // Apart from the one fault each case names, every part here is well formed, so the check has
    // to find that fault itself.
    const std::vector<TXmlCase> cases = {
        {"UTF-8 character cut short", InText("caf\xC3")},
        {"UTF-8 character cut before a tag", InRow("<c r=\"\xE2\x82\"/>")},
        {"byte that is no UTF-8", InText("a\xFF b")},
        {"UTF-8 continuation byte alone", InText("a\x80 b")},
        {"overlong UTF-8", InText("\xC0\xAF")},
        {"UTF-8 of a surrogate", InText("\xED\xA0\x80")},
        {"UTF-8 beyond U+10FFFF", InText("\xF4\x90\x80\x80")},
        {"U+FFFF", InText("\xEF\xBF\xBF")},
        {"control byte in a text", InText("a\x01 b")},
        {"control byte in an attribute", InRow("<c r=\"A\x1F" "1\"/>")},
        {"NUL byte", InText(QByteArray("a\0b", 3))},
        {"reference to character 0", InText("&#0;")},
        {"reference to a control character", InText("&#x1B;")},
        {"reference to a surrogate", InText("&#xD800;")},
        {"reference beyond U+10FFFF", InText("&#x110000;")},
        {"reference to U+FFFE", InText("&#65534;")},
        {"duplicate attribute", InRow("<c r=\"A1\" r=\"B1\"/>")},
        {"]]> in a text", InText("a ]]> b")},
        {"-- inside a comment", InRow("<!-- a -- b -->")},
        {"comment ending in --->", InRow("<!-- a --->")},
        {"declaration after white space", "\n" + Declaration + "<worksheet/>"},
        {"declaration inside the root", InRow(Declaration)},
        {"declaration without a version", "<?xml encoding=\"UTF-8\"?><worksheet/>"},
        {"declaration without space between its attributes", "<?xml version=\"1.0\"encoding=\"UTF-8\"?><worksheet/>"},
        {"instruction without a target", InRow("<? x?>")},
        {"non-breaking space in a name", InRow("<c\xC2\xA0r/>")},
        {"byte that is no UTF-8 in a name", InRow("<c\xFF/>")},
        {"stray byte before the root", "\x80<worksheet/>"},
        {"document type declaration", Declaration + "<!DOCTYPE worksheet><worksheet/>"},
        {"entity declared in the part", Declaration + "<!DOCTYPE w [<!ENTITY e \"x\">]><w>&e;</w>"},
    };
    // Pieces of 3 split the 2-, 3- and 4-byte UTF-8 sequences in the middle of a character.
    ExpectEach(cases, {0, 1, 3}, false);
}

// This is the other side of the refusals: parts that are valid, though unusual, must not be
// rejected at any cut.
TEST(XmlPartCheck, WhatXmlAllowsPasses)
{
    // Each case pairs with a refusal above, for example CDATA and "]]" in a text against "]]>" in
    // a text, and single-dash comments against "--".
    const std::vector<TXmlCase> cases = {
        {"entities", InText("&amp;&lt;&gt;&quot;&apos; &#65;&#x20AC;&#x1F600;&#x10FFFF; &#9;&#10;&#13;")},
        {"CDATA", InText("<![CDATA[a ]] <b> & ]]]]><![CDATA[>]]>")},
        {"UTF-8 of every length", InText("a \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBD")},
        {"characters XML 1.0 allows beyond ASCII", InText("\x7F \xC2\x85 \xC2\x9F \xEF\xBF\xBD")},
        {"> and ]] in a text", InText("a > b ]] c ]>")},
        {"comments", "<!-- voor - na --><worksheet><!----><sheetData/><!-- - --></worksheet><!-- na -->\n"},
        {"instructions", Declaration + "<?a b?><worksheet><?mso-application progid=\"x\"?></worksheet><?c?>"},
        {"byte-order mark", "\xEF\xBB\xBF" + Declaration + "<worksheet/>"},
        {"attributes every way", InRow("<c r = 'A1' s=\"a > ]]> &amp; '\" t='\"'\t/>")},
        {"white space in tags", InRow("<c\n r=\"A1\"\r\n></c >")},
        {"only a root", "<worksheet/>"},
        {"names beyond ASCII", "<werkblad\xC3\xA9 \xC3\xA9=\"1\"/>"},
    };
    // Passing must hold at every cut position, so this test uses more piece sizes than the refusal
    // tests.
    ExpectEach(cases, {0, 1, 2, 3, 7}, true);
}

} // namespace
