#include "XmlPartCheck.h"

#include <cstring>

namespace {

bool IsSpace(unsigned char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

bool IsNameStart(unsigned char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == ':' || ch >= 0x80;
}

bool IsNameChar(unsigned char ch) { return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.'; }

// The attribute that says how many children an element has, where the package formats have one.
bool StatesChildren(const std::string &element, const std::string &attribute)
{
    if (element == "sst")
        return attribute == "uniqueCount"; // "count" there counts the cells that use the strings
    if (element == "vt:vector")
        return attribute == "size";
    return attribute == "count";
}

// A short decimal number, -1 when it is none.
qint64 Whole(const std::string &text)
{
    if (text.empty() || text.size() > 15)
        return -1;
    qint64 value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            return -1;
        value = value * 10 + (ch - '0');
    }
    return value;
}

const size_t MaxKept = 32; // longer attribute values and entities are never counts or entities

} // namespace

int TXmlPartCheck::Watch(const QByteArray &parent, const QByteArray &child)
{
    FWatched.push_back({parent, child, 0});
    return int(FWatched.size() - 1);
}

void TXmlPartCheck::Fail(const char *what)
{
    if (FProblem.isEmpty())
        FProblem = QStringLiteral("%1 bij byte %2").arg(QString::fromUtf8(what)).arg(FOffset);
}

void TXmlPartCheck::Feed(const char *data, size_t size)
{
    size_t k = 0;
    while (k < size && FProblem.isEmpty()) {
        // Character data inside the root is most of a sheet: skip it in one go.
        if (FState == TState::Content && !FStack.empty()) {
            size_t end = k;
            while (end < size && data[end] != '<' && data[end] != '&')
                ++end;
            FOffset += qint64(end - k);
            k = end;
            if (k == size)
                break;
        }
        Step(static_cast<unsigned char>(data[k]));
        ++FOffset;
        ++k;
    }
}

void TXmlPartCheck::OpenElement()
{
    if (FStack.empty()) {
        if (FRootSeen) {
            Fail("een tweede hoofdelement");
            return;
        }
        FRootSeen = true;
    } else {
        TFrame &parent = FStack.back();
        ++parent.Children;
        for (TWatch &w : FWatched)
            if (FPending.Name.size() == size_t(w.Child.size()) && parent.Name.size() == size_t(w.Parent.size())
                && std::memcmp(FPending.Name.data(), w.Child.constData(), FPending.Name.size()) == 0
                && std::memcmp(parent.Name.data(), w.Parent.constData(), parent.Name.size()) == 0)
                ++w.Found;
    }
    FStack.push_back(std::move(FPending));
    FPending = TFrame();
}

void TXmlPartCheck::CloseElement(const std::string &name)
{
    if (FStack.empty() || FStack.back().Name != name) {
        Fail("een eindlabel dat niet bij het open element hoort");
        return;
    }
    const TFrame &frame = FStack.back();
    if (frame.Stated >= 0 && frame.Stated != frame.Children) {
        FProblem = QStringLiteral("element '%1' noemt %2 onderdelen maar bevat er %3")
                       .arg(QString::fromStdString(frame.Name))
                       .arg(frame.Stated)
                       .arg(frame.Children);
        return;
    }
    FStack.pop_back();
    if (FStack.empty())
        FRootClosed = true;
}

void TXmlPartCheck::EndAttribute()
{
    if (StatesChildren(FPending.Name, FAttribute)) {
        FPending.Stated = Whole(FValue);
        if (FPending.Stated < 0)
            Fail("een telling die geen getal is");
    }
    FAttribute.clear();
    FValue.clear();
}

bool TXmlPartCheck::CompleteEntity()
{
    if (FEntity == "amp" || FEntity == "lt" || FEntity == "gt" || FEntity == "quot" || FEntity == "apos")
        return true;
    if (FEntity.size() < 2 || FEntity[0] != '#')
        return false;
    const bool hex = FEntity[1] == 'x';
    const size_t first = hex ? 2 : 1;
    if (first >= FEntity.size())
        return false;
    for (size_t k = first; k < FEntity.size(); ++k) {
        const char ch = FEntity[k];
        const bool digit = ch >= '0' && ch <= '9';
        const bool hexLetter = (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (!digit && !(hex && hexLetter))
            return false;
    }
    return true;
}

bool TXmlPartCheck::EndsStartTag(unsigned char ch)
{
    if (ch == '>') {
        OpenElement();
        FState = TState::Content;
    } else if (ch == '/') {
        FState = TState::EmptyEnd;
    } else {
        return false;
    }
    return true;
}

void TXmlPartCheck::EndsAfterTwice(unsigned char ch, char twice)
{
    if (ch == static_cast<unsigned char>(twice))
        FTailMatch = FTailMatch < 2 ? FTailMatch + 1 : 2;
    else if (ch == '>' && FTailMatch == 2)
        FState = TState::Content;
    else
        FTailMatch = 0;
}

void TXmlPartCheck::Step(unsigned char ch)
{
    switch (FState) {
    case TState::Content:
        if (ch == '<') {
            FState = TState::TagStart;
        } else if (ch == '&') {
            if (FStack.empty())
                Fail("tekst buiten het hoofdelement");
            FEntity.clear();
            FEntityReturn = TState::Content;
            FState = TState::Entity;
        } else if (FStack.empty() && !IsSpace(ch) && !(FOffset < 3 && !FRootSeen && ch >= 0x80)) {
            // Only white space (and a byte-order mark at the very start) around the root.
            Fail("tekst buiten het hoofdelement");
        }
        break;
    case TState::TagStart:
        if (ch == '?') {
            FTailMatch = 0;
            FState = TState::Instruction;
        } else if (ch == '!') {
            FBang.clear();
            FState = TState::Bang;
        } else if (ch == '/') {
            FName.clear();
            FState = TState::EndName;
        } else if (IsNameStart(ch)) {
            if (FRootClosed)
                Fail("een tweede hoofdelement");
            FPending = TFrame();
            FPending.Name.assign(1, char(ch));
            FState = TState::StartName;
        } else {
            Fail("een onvolledig label");
        }
        break;
    case TState::StartName:
        if (IsNameChar(ch))
            FPending.Name.push_back(char(ch));
        else if (IsSpace(ch))
            FState = TState::InTag;
        else if (!EndsStartTag(ch))
            Fail("een onvolledig label");
        break;
    case TState::InTag:
        if (IsSpace(ch) || EndsStartTag(ch))
            break;
        if (IsNameStart(ch)) {
            FAttribute.assign(1, char(ch));
            FState = TState::AttributeName;
        } else {
            Fail("een onvolledig label");
        }
        break;
    case TState::AttributeName:
        if (IsNameChar(ch))
            FAttribute.push_back(char(ch));
        else if (ch == '=')
            FState = TState::BeforeValue;
        else if (IsSpace(ch))
            FState = TState::BeforeEquals;
        else
            Fail("een attribuut zonder waarde");
        break;
    case TState::BeforeEquals:
        if (ch == '=')
            FState = TState::BeforeValue;
        else if (!IsSpace(ch))
            Fail("een attribuut zonder waarde");
        break;
    case TState::BeforeValue:
        if (ch == '"' || ch == '\'') {
            FQuote = char(ch);
            FValue.clear();
            FState = TState::AttributeValue;
        } else if (!IsSpace(ch)) {
            Fail("een attribuutwaarde zonder aanhalingstekens");
        }
        break;
    case TState::AttributeValue:
        if (ch == static_cast<unsigned char>(FQuote)) {
            EndAttribute();
            FState = TState::AfterValue;
        } else if (ch == '<') {
            Fail("een '<' in een attribuutwaarde");
        } else if (ch == '&') {
            FEntity.clear();
            FEntityReturn = TState::AttributeValue;
            FState = TState::Entity;
        } else if (FValue.size() <= MaxKept) {
            FValue.push_back(char(ch));
        }
        break;
    case TState::AfterValue:
        if (IsSpace(ch))
            FState = TState::InTag;
        else if (!EndsStartTag(ch))
            Fail("attributen zonder spatie ertussen");
        break;
    case TState::EmptyEnd:
        if (ch == '>') {
            const std::string name = FPending.Name;
            OpenElement();
            CloseElement(name);
            FState = TState::Content;
        } else {
            Fail("een onvolledig label");
        }
        break;
    case TState::EndName:
        if (IsNameChar(ch) && (!FName.empty() || IsNameStart(ch)))
            FName.push_back(char(ch));
        else if (ch == '>' && !FName.empty()) {
            CloseElement(FName);
            FState = TState::Content;
        } else if (IsSpace(ch) && !FName.empty())
            FState = TState::AfterEndName;
        else
            Fail("een onvolledig eindlabel");
        break;
    case TState::AfterEndName:
        if (ch == '>') {
            CloseElement(FName);
            FState = TState::Content;
        } else if (!IsSpace(ch)) {
            Fail("een onvolledig eindlabel");
        }
        break;
    case TState::Entity:
        if (ch == ';') {
            if (!CompleteEntity())
                Fail("een onbekende entiteit");
            FState = FEntityReturn;
        } else if (FEntity.size() < MaxKept && ch != '<' && ch != '&' && !IsSpace(ch)) {
            FEntity.push_back(char(ch));
        } else {
            Fail("een onvolledige entiteit");
        }
        break;
    case TState::Bang:
        FBang.push_back(char(ch));
        if (FBang == "--") {
            FTailMatch = 0;
            FState = TState::Comment;
        } else if (FBang == "[CDATA[") {
            if (FStack.empty())
                Fail("tekst buiten het hoofdelement");
            FTailMatch = 0;
            FState = TState::CData;
        } else if (std::strncmp("--", FBang.c_str(), FBang.size()) != 0
                   && std::strncmp("[CDATA[", FBang.c_str(), FBang.size()) != 0) {
            Fail("een onbekende declaratie");
        }
        break;
    case TState::Comment:
        EndsAfterTwice(ch, '-'); // "-->"
        break;
    case TState::CData:
        EndsAfterTwice(ch, ']'); // "]]>"
        break;
    case TState::Instruction: // until "?>"
        if (ch == '>' && FTailMatch == 1)
            FState = TState::Content;
        else
            FTailMatch = ch == '?' ? 1 : 0;
        break;
    }
}

QString TXmlPartCheck::Finish()
{
    if (!FProblem.isEmpty())
        return FProblem;
    if (!FRootSeen)
        return QStringLiteral("er staat geen element in");
    if (FState != TState::Content || !FRootClosed)
        return QStringLiteral("het houdt op bij byte %1, voor het einde van het hoofdelement").arg(FOffset);
    return QString();
}
