#pragma once
// Whether an XML part of a package just written is whole, read as it streams by: one root element
// opened and closed, every tag well formed and closed in order, attribute values quoted, entities
// complete, nothing but white space outside the root. A library that lost a piece from the middle
// of its buffer (see TXlsxWriter) leaves either broken markup, which this finds, or markup that
// still parses but holds less: an element that states how many children it has (count="…" in
// the styles, uniqueCount="…" of the shared strings) is held to it, and the children of watched
// elements (the rows of a sheet, the cells of its rows) are counted for the caller to compare
// with what it wrote.
//
// The parts checked are the ones the program's own writers make: no document type declarations.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TXmlPartCheck
{
public:
    // Counts the elements named `child` directly inside an element named `parent`; returns the
    // number under which Count() gives them. Call before the first Feed.
    int Watch(const QByteArray &parent, const QByteArray &child);

    // The next bytes of the part, in any pieces.
    void Feed(const char *data, size_t size);

    // After the last byte: an empty text when the part is whole, otherwise what is wrong (Dutch,
    // without the part's name).
    QString Finish();

    qint64 Count(int watched) const { return FWatched[size_t(watched)].Found; }

private:
    enum class TState {
        Content, TagStart, StartName, InTag, AttributeName, BeforeEquals, BeforeValue, AttributeValue,
        AfterValue, EmptyEnd, EndName, AfterEndName, Entity, Bang, Comment, CData, Instruction
    };
    struct TFrame
    {
        std::string Name;
        qint64 Children = 0;
        qint64 Stated = -1; // the number of children the element says it has, -1: none said
    };
    struct TWatch
    {
        QByteArray Parent, Child;
        qint64 Found = 0;
    };

    void Fail(const char *what);
    void Step(unsigned char ch);
    // A '>' or '/' that ends the start tag being read; false for any other character.
    bool EndsStartTag(unsigned char ch);
    // A comment or CDATA section ends with `twice` twice and then '>'.
    void EndsAfterTwice(unsigned char ch, char twice);
    void OpenElement();
    void CloseElement(const std::string &name);
    void EndAttribute();
    bool CompleteEntity();

    TState FState = TState::Content;
    TState FEntityReturn = TState::Content;
    std::vector<TFrame> FStack;
    std::vector<TWatch> FWatched;
    std::string FName;       // of the tag being read
    std::string FAttribute;  // name of the attribute being read
    std::string FValue;      // its value, kept only while short (only counts are used)
    std::string FEntity;
    std::string FBang;       // what follows "<!" until it says comment or CDATA
    TFrame FPending;         // the element whose start tag is being read
    char FQuote = 0;
    int FTailMatch = 0;      // how much of the closing "-->", "]]>" or "?>" has been seen
    bool FRootSeen = false;
    bool FRootClosed = false;
    qint64 FOffset = 0;
    QString FProblem;
};
