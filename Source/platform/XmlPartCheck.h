#pragma once
// Whether an XML part of a package just written is whole, read as it streams by. expat parses it
// (a conforming parser: well-formed markup, valid UTF-8, only characters XML allows, no duplicate
// attributes, one root with nothing but comments, instructions and white space around it). A
// library that lost a piece from the middle of its buffer (see TXlsxWriter) leaves either broken
// markup, which the parser refuses, or markup that still parses but holds less: an element that
// states how many children it has (count="…" in the styles, uniqueCount="…" of the shared
// strings) is held to it, the children of watched elements (the rows of a sheet, the cells of
// its rows) are counted for the caller to compare with what it wrote, and a reader the caller
// gives sees the elements and the text it asks for (to count the characters of a sheet's texts).
//
// The parts checked are the ones the program's own writers make, in UTF-8: a document type
// declaration is refused, and with it every entity but XML's own five.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct XML_ParserStruct;

// What a caller reads of a part besides its shape.
class IXmlPartReader
{
public:
    virtual ~IXmlPartReader() = default;
    // An element named `name` opened inside one named `parent` (empty for the root); attributes as
    // expat gives them: name, value, name, value, …, nullptr. True when the element's own text is
    // wanted.
    virtual bool Opened(const std::string &parent, const std::string &name, const char **attributes) = 0;
    // Text whose innermost open element wanted it, entities and character references already
    // replaced (UTF-8, in any number of pieces).
    virtual void Text(const char *data, int size) = 0;
    // The innermost open element closed.
    virtual void Closed(const char *name) = 0;
};

class TXmlPartCheck
{
public:
    // `reader` (optional) must outlive the check.
    explicit TXmlPartCheck(IXmlPartReader *reader = nullptr);
    ~TXmlPartCheck();
    TXmlPartCheck(const TXmlPartCheck &) = delete;
    TXmlPartCheck &operator=(const TXmlPartCheck &) = delete;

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
    struct TFrame
    {
        std::string Name;
        qint64 Children = 0;
        qint64 Stated = -1; // the number of children the element says it has, -1: none said
        bool WantsText = false;
    };
    struct TWatch
    {
        std::string Parent, Child;
        qint64 Found = 0;
    };

    static void OnStart(void *check, const char *name, const char **attributes);
    static void OnEnd(void *check, const char *name);
    static void OnText(void *check, const char *data, int size);
    static void OnDoctype(void *check, const char *, const char *, const char *, int);

    void Start(const char *name, const char **attributes);
    void End(const char *name);
    // A fault the parser does not see itself; stops the parsing.
    void Fail(const QString &what);
    // The parser's own fault, at its position.
    void ParserFailed();
    // Text handed to the reader only inside the elements that want it.
    void WantText(bool wanted);

    XML_ParserStruct *FParser;
    IXmlPartReader *FReader;
    std::vector<TFrame> FStack; // frames beyond FDepth are kept for their names' storage
    size_t FDepth = 0;
    std::vector<TWatch> FWatched;
    bool FRootSeen = false;
    bool FTextOn = false;
    qint64 FOffset = 0; // bytes fed
    QString FProblem;
};
