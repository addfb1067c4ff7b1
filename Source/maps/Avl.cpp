#include "Avl.h"

#include "KorvalenError.h"
#include "NumberFormat.h"

#include <QFile>
#include <QTextCodec>

#include <cmath>
#include <memory>

// The file is a sequence of ODB blocks: a head line such as "(LClass.12", lines of
// "Key:<TAB>value", and a closing ")". Only the few blocks that make up a legend are read; the
// reader follows the file line by line, so the order of the blocks matters (ArcView writes a
// symbol directly followed by its colours).

class TAvl::TLines
{
public:
    explicit TLines(const QString &fileName) : FFile(fileName), FFileName(fileName)
    {
        // One decoder for the whole file: making a converter per line costs more than reading.
        QTextCodec *codec = QTextCodec::codecForName("Windows-1252");
        if (!codec)
            throw EKorvalenError(QStringLiteral("Tekenset Windows-1252 is niet beschikbaar"));
        FDecoder.reset(codec->makeDecoder(QTextCodec::IgnoreHeader));
        if (!FFile.open(QIODevice::ReadOnly))
            throw EKorvalenError(QStringLiteral("Legendabestand '%1' kan niet worden geopend (%2)")
                                     .arg(fileName, FFile.errorString()));
    }

    // The next line without its line end (LF or CR LF); false at the end of the file. The file
    // is read in blocks, and never more of it is held than the longest allowed line and one block.
    bool Next(QString &line)
    {
        int end = -1;
        for (;;) {
            end = FBuffer.indexOf('\n', FPos);
            if (end >= 0 || FEof)
                break;
            FBuffer.remove(0, FPos);
            FPos = 0;
            // Room for the longest line and its CR: anything longer without a line end is
            // already too long.
            if (FBuffer.size() > MaxLineBytes + 1) {
                ++FLineNumber;
                Fail(QStringLiteral("de regel is langer dan %1 bytes").arg(MaxLineBytes));
            }
            ReadBlock();
        }
        if (end < 0) {
            if (FPos >= FBuffer.size())
                return false;
            end = FBuffer.size(); // the last line has no line end
        }
        ++FLineNumber;
        int size = end - FPos;
        if (size > 0 && FBuffer.at(FPos + size - 1) == '\r')
            --size;
        if (size > MaxLineBytes)
            Fail(QStringLiteral("de regel is langer dan %1 bytes").arg(MaxLineBytes));
        line = FDecoder->toUnicode(FBuffer.constData() + FPos, size);
        FPos = end < FBuffer.size() ? end + 1 : end;
        return true;
    }

    [[noreturn]] void Fail(const QString &detail) const
    {
        throw EKorvalenError(QStringLiteral("Legendabestand '%1', regel %2: %3")
                                 .arg(FFileName)
                                 .arg(FLineNumber)
                                 .arg(detail));
    }

    // An integer as the legend writes them: decimal, or hexadecimal after "$", "x" or "0x".
    int ToInt(const QString &text) const;
    // A floating-point value with "." as decimal separator.
    double ToDouble(const QString &text) const;

private:
    void ReadBlock()
    {
        constexpr int BlockBytes = 64 * 1024;
        const int had = FBuffer.size();
        FBuffer.resize(had + BlockBytes);
        const qint64 n = FFile.read(FBuffer.data() + had, BlockBytes);
        if (n < 0)
            throw EKorvalenError(QStringLiteral("Legendabestand '%1' kan niet worden gelezen (%2)")
                                     .arg(FFileName, FFile.errorString()));
        FBuffer.resize(had + int(n));
        FEof = n == 0;
    }

    QFile FFile;
    QString FFileName;
    std::unique_ptr<QTextDecoder> FDecoder;
    QByteArray FBuffer; // the unread part of the file starts at FPos
    int FPos = 0;
    bool FEof = false;
    int FLineNumber = 0;
};

namespace {

// Blanks and control characters off both ends, then every TAB out.
QString CleanValue(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    QString result = text.mid(begin, end - begin);
    result.remove(QLatin1Char('\t'));
    return result;
}

// The line without the first occurrence of key (in any case), cleaned.
QString ValueAfter(const QString &line, const QString &key)
{
    QString rest = line;
    const int at = rest.indexOf(key, 0, Qt::CaseInsensitive);
    if (at >= 0)
        rest.remove(at, key.size());
    return CleanValue(rest);
}

QString Unquoted(QString text)
{
    return text.remove(QLatin1Char('"'));
}

int DigitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Optional blanks and sign, then decimal digits, or hexadecimal digits after "$", "x", "X",
// "0x" or "0X". Hexadecimal covers 32 bits and wraps into the signed range ("$FFFFFFFF" is
// -1), as the legend's writer produced them; decimal must fit the signed range.
bool ParseLegendInt(const QString &text, int &value)
{
    const int n = text.size();
    int i = 0;
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x')
                  || text.at(i) == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(text.at(i));
        if (digit < 0 || digit >= base)
            return false;
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
        if (magnitude > limit)
            return false;
    }
    uint32_t bits = uint32_t(magnitude);
    if (negative)
        bits = 0u - bits;
    value = int32_t(bits);
    return true;
}

} // namespace

int TAvl::TLines::ToInt(const QString &text) const
{
    int value = 0;
    if (!ParseLegendInt(text, value))
        Fail(QStringLiteral("'%1' is geen geheel getal").arg(text));
    return value;
}

double TAvl::TLines::ToDouble(const QString &text) const
{
    // A bound that is no finite number would make a class that matches nothing or everything.
    double value = 0;
    if (!NumberFormat::ParseDouble(text, value) || !std::isfinite(value))
        Fail(QStringLiteral("'%1' is geen getal (met een punt als decimaalteken)").arg(text));
    return value;
}

void TAvl::Read(const QString &fileName)
{
    TLines lines(fileName);
    QString line;
    while (lines.Next(line)) {
        if (line.startsWith(QLatin1String("(AVStr."))) {
            QString value;
            if (lines.Next(value))
                LabelField = Unquoted(ValueAfter(value, QStringLiteral("S:")));
        } else if (line.startsWith(QLatin1String("(Legend"))) {
            ReadLegendClasses(lines);
        } else if (line.startsWith(QLatin1String("(SymList"))) {
            ReadSymbolList(lines);
        } else if (line.startsWith(QLatin1String("(BShSym."))) {
            ReadSymbolColor(lines, lines.ToInt(CleanValue(line.mid(8))));
        } else if (line.startsWith(QLatin1String("(LClass."))) {
            ReadLegendClass(lines, lines.ToInt(CleanValue(line.mid(8))));
        }
    }
}

const TAvlLabel *TAvl::GetLabelByCode(const QString &code) const
{
    for (const TAvlLabel &label : LabelList) {
        if (label.CodeStr == code)
            return &label;
    }
    return nullptr;
}

void TAvl::ReadLegendClasses(TLines &lines)
{
    // The first line of the block (the symbol type) carries nothing the legend needs.
    QString line;
    if (!lines.Next(line))
        return;
    // The numbers and their labels are added together, so that label i always belongs to
    // class number i, also when a number in the block is broken.
    std::vector<int> numbers;
    while (lines.Next(line) && !line.startsWith(QLatin1Char(')'))) {
        if (line.contains(QLatin1String("Class:")))
            numbers.push_back(lines.ToInt(ValueAfter(line, QStringLiteral("Class:"))));
    }
    for (int number : numbers) {
        FClassPositions.emplace(number, FLabelClassNumbers.size());
        FLabelClassNumbers.push_back(number);
    }
    LabelList.resize(LabelList.size() + numbers.size());
}

void TAvl::ReadSymbolList(TLines &lines)
{
    QString line;
    while (lines.Next(line) && !line.startsWith(QLatin1Char(')'))) {
        if (line.contains(QLatin1String("Child:"))) {
            const int number = lines.ToInt(ValueAfter(line, QStringLiteral("Child:")));
            FChildPositions.emplace(number, FLabelChildNumbers.size());
            FLabelChildNumbers.push_back(number);
        }
    }
}

void TAvl::ReadSymbolColor(TLines &lines, int symbol)
{
    const auto child = FChildPositions.find(symbol);
    if (child == FChildPositions.end())
        return;
    const size_t index = child->second;
    if (index >= LabelList.size())
        lines.Fail(QStringLiteral("symbool %1 hoort bij geen legendaklasse (meer symbolen dan "
                                  "klassen, of een symbool vóór de legenda)")
                       .arg(symbol));

    // The fill colour is the block that the symbol's "Color:" names. Outline and background
    // colours ("OutlineColor:", "BgColor:") do not start with the key and are passed by.
    int colorNumber = 0;
    QString line;
    bool found = false;
    while (!found && lines.Next(line)) {
        if (line.startsWith(QLatin1String("(TClr.")))
            found = lines.ToInt(CleanValue(line.mid(6))) == colorNumber;
        else if (CleanValue(line).startsWith(QLatin1String("Color:")))
            colorNumber = lines.ToInt(ValueAfter(line, QStringLiteral("Color:")));
    }
    if (!found)
        return;

    int red = 0;
    int green = 0;
    int blue = 0;
    while (lines.Next(line) && line != QLatin1String(")")) {
        if (line.contains(QLatin1String("Red:")))
            red = lines.ToInt(ValueAfter(line, QStringLiteral("Red:")));
        else if (line.contains(QLatin1String("Green:")))
            green = lines.ToInt(ValueAfter(line, QStringLiteral("Green:")));
        else if (line.contains(QLatin1String("Blue:")))
            blue = lines.ToInt(ValueAfter(line, QStringLiteral("Blue:")));
    }
    // The channels are 16-bit; their high byte is the colour. A value beyond 16 bits gives no
    // colour at all.
    const int r = red / 256;
    const int g = green / 256;
    const int b = blue / 256;
    const auto inByte = [](int c) { return c >= 0 && c <= 255; };
    LabelList[index].RGBColor = inByte(r) && inByte(g) && inByte(b)
                                    ? 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b)
                                    : 0u;
}

void TAvl::ReadLegendClass(TLines &lines, int classNumber)
{
    const auto position = FClassPositions.find(classNumber);
    if (position == FClassPositions.end())
        return;
    TAvlLabel &label = LabelList[position->second];
    QString line;
    while (lines.Next(line) && line != QLatin1String(")")) {
        if (line.contains(QLatin1String("MinStr:"))) {
            label.CodeStr = Unquoted(ValueAfter(line, QStringLiteral("MinStr:")));
        } else if (line.contains(QLatin1String("MinNum:"))) {
            label.MinNum = lines.ToDouble(Unquoted(ValueAfter(line, QStringLiteral("MinNum:"))));
            label.CodeNum = label.MinNum;
        } else if (line.contains(QLatin1String("MaxNum:"))) {
            label.MaxNum = lines.ToDouble(Unquoted(ValueAfter(line, QStringLiteral("MaxNum:"))));
        } else if (line.contains(QLatin1String("Label:"))) {
            label.Description = Unquoted(ValueAfter(line, QStringLiteral("Label:")));
        }
    }
}
