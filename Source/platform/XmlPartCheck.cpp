/*
 * Streams one XML part through expat and records the first fault it meets, whether the parser's
 * own or one of the checks added here. The constructor registers static callbacks that cast the
 * user data back to the check and forward to Start and End. Start pushes a frame for each open
 * element onto FStack, counts it as a child of its parent and against every matching watch, and
 * reads the element's stated child count; End pops the frame and compares the two counts. Callers
 * Watch first, Feed bytes in any pieces, then call Finish once; FProblem, once set, is never
 * overwritten, so the first fault is the one reported.
 */
#include "XmlPartCheck.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The attribute that says how many children an element of the package formats has.
const char *ChildrenAttribute(const std::string &element)
{
    // The size test comes first so memcmp never reads past a shorter name, and the name is matched
    // whole: "sstx" falls through to "count".
    if (element.size() == 3 && std::memcmp(element.data(), "sst", 3) == 0)
        return "uniqueCount"; // "count" there counts the cells that use the strings
    if (element.size() == 9 && std::memcmp(element.data(), "vt:vector", 9) == 0)
        return "size";
    return "count";
}

// A short decimal number, -1 when it is none.
qint64 Whole(const char *text)
{
    // Fifteen digits at most keeps value below 10^15, far from qint64 overflow; a sixteenth digit
    // gives -1, as do signs, spaces and an empty text (digits stays 0). Example: "42" gives 42,
    // "4a" gives -1.
    qint64 value = 0;
    int digits = 0;
    for (; *text; ++text, ++digits) {
        if (*text < '0' || *text > '9' || digits == 15)
            return -1;
        value = value * 10 + (*text - '0');
    }
    return digits ? value : -1;
}

// What the parser found, in the words of the program's other messages.
QString ParserFault(XML_Error error)
{
    // Codes without their own wording fall back to expat's own text, put inside a Dutch phrase.
    switch (error) {
    case XML_ERROR_NO_MEMORY: return QStringLiteral("geen geheugen meer om het te lezen");
    case XML_ERROR_SYNTAX: return QStringLiteral("een fout in de opbouw");
    case XML_ERROR_INVALID_TOKEN: return QStringLiteral("een teken of label dat in XML niet is toegestaan");
    case XML_ERROR_UNCLOSED_TOKEN: return QStringLiteral("een onvolledig label");
    case XML_ERROR_PARTIAL_CHAR: return QStringLiteral("een onvolledig teken");
    case XML_ERROR_TAG_MISMATCH: return QStringLiteral("een eindlabel dat niet bij het open element hoort");
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return QStringLiteral("een attribuut dat twee keer voorkomt");
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return QStringLiteral("tekst of een tweede element na het hoofdelement");
    case XML_ERROR_UNDEFINED_ENTITY: return QStringLiteral("een onbekende entiteit");
    case XML_ERROR_BAD_CHAR_REF: return QStringLiteral("een verwijzing naar een teken dat XML niet toestaat");
    case XML_ERROR_MISPLACED_XML_PI: return QStringLiteral("een XML-declaratie die niet vooraan staat");
    case XML_ERROR_XML_DECL: return QStringLiteral("een onjuiste XML-declaratie");
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING: return QStringLiteral("een andere tekencodering dan UTF-8");
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return QStringLiteral("een onvolledige CDATA-sectie");
    default: return QStringLiteral("een XML-fout (%1)").arg(QString::fromUtf8(XML_ErrorString(error)));
    }
}

// Faults that the end of the bytes makes: the part stopped before its root element closed.
bool EndsEarly(XML_Error error)
{
    // Finish uses these to report a part cut short by the number of bytes fed rather than by the
    // parser's position.
    return error == XML_ERROR_NO_ELEMENTS || error == XML_ERROR_UNCLOSED_TOKEN || error == XML_ERROR_PARTIAL_CHAR
           || error == XML_ERROR_UNCLOSED_CDATA_SECTION;
}

} // namespace

TXmlPartCheck::TXmlPartCheck(IXmlPartReader *reader)
    // The program writes its parts in UTF-8; any other encoding, declared or not, is damage.
    : FParser(XML_ParserCreate("UTF-8")), FReader(reader)
{
    // Without a parser the fault is recorded at once, so Feed parses nothing and Finish returns
    // it; the destructor then skips the free.
    if (!FParser) {
        FProblem = QStringLiteral("geen geheugen meer om het te lezen");
        return;
    }
    // The user data is this object, which the static callbacks cast back; the character-data
    // handler is not set here but switched on by WantText only inside elements the reader wants.
    XML_SetUserData(FParser, this);
    XML_SetElementHandler(FParser, &TXmlPartCheck::OnStart, &TXmlPartCheck::OnEnd);
    XML_SetStartDoctypeDeclHandler(FParser, &TXmlPartCheck::OnDoctype);
}

TXmlPartCheck::~TXmlPartCheck()
{
    if (FParser)
        XML_ParserFree(FParser);
}

int TXmlPartCheck::Watch(const QByteArray &parent, const QByteArray &child)
{
    // The returned index is the position in FWatched; the same pair watched twice gets two
    // entries, each counted on its own.
    FWatched.push_back({parent.toStdString(), child.toStdString(), 0});
    return int(FWatched.size() - 1);
}

void TXmlPartCheck::OnStart(void *check, const char *name, const char **attributes)
{
    static_cast<TXmlPartCheck *>(check)->Start(name, attributes);
}

void TXmlPartCheck::OnEnd(void *check, const char *name) { static_cast<TXmlPartCheck *>(check)->End(name); }

void TXmlPartCheck::OnText(void *check, const char *data, int size)
{
    // FReader is not checked: this handler is only on while a frame's WantsText is true, which
    // needs a reader.
    static_cast<TXmlPartCheck *>(check)->FReader->Text(data, size);
}

void TXmlPartCheck::OnDoctype(void *check, const char *, const char *, const char *, int)
{
    static_cast<TXmlPartCheck *>(check)->Fail(QStringLiteral("een documenttypedeclaratie"));
}

void TXmlPartCheck::Fail(const QString &what)
{
    // Only the first fault is kept; any later call changes nothing.
    if (!FProblem.isEmpty())
        return;
    FProblem = QStringLiteral("%1 bij byte %2").arg(what).arg(qint64(XML_GetCurrentByteIndex(FParser)));
    // Stopping makes the running XML_Parse return an error, which Feed hands to ParserFailed;
    // since FProblem is already set, the message given here stands.
    XML_StopParser(FParser, XML_FALSE);
}

void TXmlPartCheck::ParserFailed()
{
    if (FProblem.isEmpty())
        FProblem = QStringLiteral("%1 bij byte %2")
                       .arg(ParserFault(XML_GetErrorCode(FParser)))
                       .arg(qint64(XML_GetCurrentByteIndex(FParser)));
}

void TXmlPartCheck::WantText(bool wanted)
{
    // expat is called only on a change, so the same state set element after element costs nothing.
    if (wanted != FTextOn) {
        XML_SetCharacterDataHandler(FParser, wanted ? &TXmlPartCheck::OnText : nullptr);
        FTextOn = wanted;
    }
}

void TXmlPartCheck::Start(const char *name, const char **attributes)
{
    // The root has no parent frame; this empty name stands in as its parent for the reader.
    static const std::string NoParent;
    // Grown first: a frame taken before would move with the vector.
    if (FStack.size() == FDepth)
        FStack.emplace_back();
    // Frames past FDepth keep their strings, so the assign below reuses their storage.
    const size_t length = std::strlen(name);
    const std::string *parent = &NoParent;
    // Each opening counts as a child of the frame below it, and as a hit for each watch whose
    // child and parent names both match. Example: watching sheetData and row, the third row opened
    // inside sheetData makes Found 3.
    if (FDepth > 0) {
        TFrame &up = FStack[FDepth - 1];
        ++up.Children;
        for (TWatch &w : FWatched)
            if (w.Child.size() == length && std::memcmp(w.Child.data(), name, length) == 0 && w.Parent == up.Name)
                ++w.Found;
        parent = &up.Name;
    } else {
        // FRootSeen lets Finish tell a part with no element from one cut off inside its root.
        FRootSeen = true;
    }
    TFrame &frame = FStack[FDepth];
    frame.Name.assign(name, length);
    frame.Children = 0;
    // Stated is reset because a reused frame still holds its previous element's numbers.
    frame.Stated = -1;
    const char *children = ChildrenAttribute(frame.Name);
    // Only the attribute ChildrenAttribute names is read, e.g. uniqueCount on sst and count on any
    // other element. A bad value fails the part, though the loop still runs to the end of the
    // attributes.
    for (const char **a = attributes; *a; a += 2)
        if (std::strcmp(a[0], children) == 0) {
            frame.Stated = Whole(a[1]);
            if (frame.Stated < 0)
                Fail(QStringLiteral("een telling die geen getal is"));
        }
    // Without a reader no text is ever asked for; with one, it sees the parent's name and expat's
    // raw attribute list.
    frame.WantsText = FReader && FReader->Opened(*parent, frame.Name, attributes);
    // The depth goes up before WantText, so the handler state now follows this element.
    ++FDepth;
    WantText(frame.WantsText);
}

void TXmlPartCheck::End(const char *name)
{
    // The frame stays in FStack after the depth drops, so the reference holds until the next Start
    // reuses it.
    const TFrame &frame = FStack[--FDepth];
    // Example: an element stating count="3" that closes after 2 children fails with 3 and 2 in the
    // message. Elements that stated nothing (Stated -1) are never compared.
    if (frame.Stated >= 0 && frame.Stated != frame.Children) {
        Fail(QStringLiteral("element '%1' noemt %2 onderdelen maar bevat er %3")
                 .arg(QString::fromStdString(frame.Name))
                 .arg(frame.Stated)
                 .arg(frame.Children));
        // After a fault the reader is not told of the close, the parse being stopped.
        return;
    }
    if (FReader)
        FReader->Closed(name);
    // The text after a child's end tag is its parent's again.
    WantText(FDepth > 0 && FStack[FDepth - 1].WantsText);
}

void TXmlPartCheck::Feed(const char *data, size_t size)
{
    // expat takes its input in pieces of at most INT_MAX bytes.
    const size_t most = size_t(std::numeric_limits<int>::max());
    // Once a fault is recorded the rest of the bytes is never parsed.
    while (size > 0 && FProblem.isEmpty()) {
        // Example: 5 GB arrives as three pieces, two of INT_MAX bytes and the remaining
        // 1,073,741,826.
        const int piece = int(std::min(size, most));
        if (XML_Parse(FParser, data, piece, XML_FALSE) != XML_STATUS_OK)
            ParserFailed();
        // FOffset counts every fed byte, even those of a failed piece; Finish uses it as the end
        // position of a part cut short.
        FOffset += piece;
        data += piece;
        size -= size_t(piece);
    }
}

QString TXmlPartCheck::Finish()
{
    if (!FProblem.isEmpty())
        return FProblem;
    // An empty final call tells expat the input is over, so it can report an unclosed root or a
    // part with no element.
    if (XML_Parse(FParser, "", 0, XML_TRUE) == XML_STATUS_OK)
        return QString();
    // A fault raised by a callback during this last call wins over expat's error code.
    if (!FProblem.isEmpty())
        return FProblem;
    const XML_Error error = XML_GetErrorCode(FParser);
    // Example: a part whose root opened but whose tail never reached the disk is reported as
    // stopping at the number of bytes fed.
    if (EndsEarly(error))
        return FRootSeen ? QStringLiteral("het houdt op bij byte %1, voor het einde van het hoofdelement").arg(FOffset)
                         : QStringLiteral("er staat geen element in");
    // Any other fault found only at the end gets the parser's wording and position.
    ParserFailed();
    return FProblem;
}
