/*
 * Reads and writes delimited text tables. Read decodes the file in 1 MiB chunks, with the encoding
 * named by a byte-order mark or else the one in the options, and feeds each decoded piece to
 * TTextParser, whose state persists across pieces; it stores each finished line as a row of the
 * sheet. Write cuts the rows of one or more sheets into blocks of 4096 rows and turns a window of
 * blocks into text, on several threads when there are several blocks. It writes that window in row
 * order through TSafeSave before starting the next, and commits only after the last block.
 */
#include "DelimitedText.h"

#include "KorvalenError.h"
#include "SafeSave.h"
#include "WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QString CannotRead(const QString &path, const QString &reason)
{
    return QStringLiteral("Bestand '%1' kan niet worden gelezen: %2").arg(QDir::toNativeSeparators(path), reason);
}

// The encoding named by a byte-order mark, and the mark's length; null when there is none.
const char *EncodingOfMark(const QByteArray &start, int &markLength)
{
    // Past the end this yields -1, so a file shorter than a mark never matches one.
    const auto at = [&](int k) { return k < start.size() ? uchar(start.at(k)) : -1; };
    markLength = 0;
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) { markLength = 3; return "UTF-8"; }
    // UTF-32LE must be tested before UTF-16LE, whose mark FF FE is a prefix of it.
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0x00 && at(3) == 0x00) { markLength = 4; return "UTF-32LE"; }
    if (at(0) == 0x00 && at(1) == 0x00 && at(2) == 0xFE && at(3) == 0xFF) { markLength = 4; return "UTF-32BE"; }
    if (at(0) == 0xFF && at(1) == 0xFE) { markLength = 2; return "UTF-16LE"; }
    if (at(0) == 0xFE && at(1) == 0xFF) { markLength = 2; return "UTF-16BE"; }
    return nullptr;
}

// As many columns as a sheet holds.
constexpr int MaxFieldsPerLine = 1 << 20;

// A state machine over decoded text; state, the open field and the open row survive between Feed
// calls, so a chunk may end inside a field, inside quotes or between CR and LF.
class TTextParser
{
public:
    TTextParser(QChar delimiter, TSheet &sheet, const TDelimitedReadOptions &options)
        : FDelimiter(delimiter), FSheet(sheet), FOptions(options)
    {
    }

    // Parses the next piece of the text; throws TBadLine for a line the table cannot have.
    void Feed(const QString &chunk)
    {
        // Text after a NUL is still parsed up to it, then refused; FRowNumber + 1 is the line
        // being built.
        const int nul = chunk.indexOf(QChar(0));
        Parse(nul < 0 ? chunk : chunk.left(nul));
        if (nul >= 0)
            throw TBadLine{TDelimitedText::LineWithNul(FRowNumber + 1)};
        // Counts the finished fields of the open line plus the open field, so a line that never
        // ends is refused across chunks before it grows without bound.
        if (FRowLength + FField.size() > TDelimitedText::MaxLineBytes)
            throw TBadLine{TDelimitedText::LineTooLong(FRowNumber + 1)};
    }

    void Finish()
    {
        // A text whose last line has no line break still leaves an open field or row, which is
        // stored here; after a final line break all three tests fail and no empty row is added.
        if (FState != State::FieldStart || !FField.isEmpty() || !FRow.empty()) {
            EndField();
            EndRecord();
        }
    }

    struct TBadLine
    {
        QString Reason;
    };

private:
    void Parse(const QString &chunk)
    {
        const QChar *p = chunk.constData();
        const int n = chunk.size();
        int i = 0;
        while (i < n) {
            const QChar ch = p[i];
            // A CR has already ended its record, so a following LF, even at the start of the next
            // chunk, is skipped once instead of making an empty row.
            if (FPendingCR) {
                FPendingCR = false;
                if (ch == QLatin1Char('\n')) {
                    ++i;
                    continue;
                }
            }
            switch (FState) {
            case State::FieldStart:
                // A quote opens a quoted field only as the field's first character; elsewhere the
                // Unquoted scan keeps it as text.
                if (ch == QLatin1Char('"')) {
                    FState = State::Quoted;
                    FQuoted = true;
                    ++i;
                    continue;
                }
                // i is not advanced: the same character is scanned again as unquoted text.
                FState = State::Unquoted;
                continue;
            case State::Unquoted: {
                int j = i;
                while (j < n && p[j] != FDelimiter && p[j] != QLatin1Char('\r') && p[j] != QLatin1Char('\n'))
                    ++j;
                FField.append(p + i, j - i);
                i = j;
                // The chunk ended inside the field; it stays open for the next Feed.
                if (i == n)
                    continue;
                EndField();
                // A delimiter ends only the field; a CR or LF also ends the record.
                if (p[i] != FDelimiter) {
                    EndRecord();
                    FPendingCR = p[i] == QLatin1Char('\r');
                }
                ++i;
                continue;
            }
            case State::Quoted: {
                int j = i;
                // Inside quotes, delimiters and line breaks are field text.
                while (j < n && p[j] != QLatin1Char('"'))
                    ++j;
                FField.append(p + i, j - i);
                i = j;
                if (i < n) {
                    FState = State::QuoteInQuoted;
                    ++i;
                }
                continue;
            }
            // A second quote is an escaped quote; any other character means the field's quotes are
            // closed, and that character is rescanned as unquoted text. For "ab"c the field is
            // abc, still marked as quoted.
            case State::QuoteInQuoted:
                if (ch == QLatin1Char('"')) {
                    FField += QLatin1Char('"');
                    FState = State::Quoted;
                    ++i;
                } else {
                    // The closing quote: what follows up to the delimiter still belongs to the field.
                    FState = State::Unquoted;
                }
                continue;
            }
        }
    }

    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    void EndField()
    {
        // An empty field, quoted or not, becomes an empty cell.
        TPackedCell cell = TPackedCell::Empty();
        if (!FField.isEmpty()) {
            const int column = int(FRow.size()) + 1;
            // With TextColumns 2, "12" stays text in column 2 but becomes the number 12 in column
            // 3; a negative TextColumns keeps every field as text, and a quoted field is always
            // text.
            const bool keepText = FQuoted || FOptions.TextColumns < 0 || column <= FOptions.TextColumns;
            double number;
            if (!keepText && TDelimitedText::IsPlainNumber(FField.constData(), FField.size(), number))
                cell = TPackedCell::Number(number);
            else
                cell = FSheet.PackText(FField);
        }
        // The cells of one line are held until it ends: a line of a million empty fields is
        // refused before it costs more.
        if (FRow.size() >= size_t(MaxFieldsPerLine))
            throw TBadLine{QStringLiteral("regel %1 heeft meer dan %2 velden").arg(FRowNumber + 1).arg(MaxFieldsPerLine)};
        FRow.push_back(cell);
        // The added 1 counts the delimiter or line break that ended the field.
        FRowLength += FField.size() + 1;
        FField.clear();
        FQuoted = false;
        FState = State::FieldStart;
    }

    void EndRecord()
    {
        ++FRowNumber;
        // Rows are numbered from 1.
        FSheet.SetRowCells(FRowNumber, std::move(FRow));
        // Gives FRow a defined empty state after the move.
        FRow = std::vector<TPackedCell>();
        FRowLength = 0;
        FState = State::FieldStart;
    }

    QChar FDelimiter;
    TSheet &FSheet;
    const TDelimitedReadOptions &FOptions;
    State FState = State::FieldStart;
    bool FQuoted = false;
    bool FPendingCR = false;
    QString FField;
    std::vector<TPackedCell> FRow;
    qint64 FRowLength = 0; // characters of the fields of FRow, delimiters included
    int FRowNumber = 0;
};

// Rows turned into text by one thread at a time.
constexpr int RowsPerBlock = 4096;

// True when the field holds the delimiter, a quote or a line break, any of which would break the
// line apart when read back.
bool NeedsQuotes(const QString &field, QChar delimiter)
{
    for (const QChar ch : field)
        if (ch == delimiter || ch == QLatin1Char('"') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            return true;
    return false;
}

} // namespace

QString TDelimitedText::LineTooLong(qint64 line)
{
    return QStringLiteral("regel %1 is langer dan %2 MB; een tabel heeft zulke regels niet")
        .arg(line)
        .arg(MaxLineBytes >> 20);
}

QString TDelimitedText::LineWithNul(qint64 line)
{
    return QStringLiteral("regel %1 bevat een NUL-teken; het bestand is beschadigd of geen tekst").arg(line);
}

// The limit of 17 characters is a minus sign, 15 digits and a point. "-0.5" is accepted; "007",
// "1.", ".5", "+1" and "1e3" are refused.
bool TDelimitedText::IsPlainNumber(const QChar *text, int length, double &value)
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)? with at most 15 digits: such a text reads as a double that
    // shows as the same digits again.
    if (length <= 0 || length > 17)
        return false;
    char ascii[18];
    int k = 0;
    if (text[0] == QLatin1Char('-'))
        ascii[k++] = '-';
    const int intStart = k;
    while (k < length && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9')) {
        ascii[k] = char(text[k].unicode());
        ++k;
    }
    const int intDigits = k - intStart;
    // Only a single 0 may begin the integer part: "0.5" passes, "01" does not.
    if (intDigits == 0 || (intDigits > 1 && ascii[intStart] == '0'))
        return false;
    int digits = intDigits;
    if (k < length) {
        if (text[k] != QLatin1Char('.'))
            return false;
        ascii[k++] = '.';
        const int fracStart = k;
        while (k < length && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9')) {
            ascii[k] = char(text[k].unicode());
            ++k;
        }
        // Refuses a point with no digits after it, or anything after the fraction.
        if (k == fracStart || k < length)
            return false;
        digits += k - fracStart;
    }
    if (digits > 15)
        return false;
    // from_chars reads the ASCII copy independent of locale; the whole copy must be consumed.
    const auto result = std::from_chars(ascii, ascii + k, value);
    return result.ec == std::errc() && result.ptr == ascii + k;
}

void TDelimitedText::Read(const QString &path, QChar delimiter, TSheet &sheet, const TDelimitedReadOptions &options)
{
    QFile file(path);
    if (!file.exists())
        throw EKorvalenError(CannotRead(path, QStringLiteral("het bestand bestaat niet")));
    if (!file.open(QIODevice::ReadOnly))
        throw EKorvalenError(CannotRead(path, file.errorString()));

    const int chunkSize = 1 << 20;
    QByteArray bytes = file.read(chunkSize);
    int markLength = 0;
    const char *marked = EncodingOfMark(bytes, markLength);
    // A byte-order mark wins over options.CodecName.
    QTextCodec *codec = QTextCodec::codecForName(marked ? QByteArray(marked) : options.CodecName);
    if (!codec)
        throw EKorvalenError(CannotRead(path, QStringLiteral("onbekende tekenset '%1'").arg(QString::fromLatin1(options.CodecName))));
    // IgnoreHeader keeps the decoder from handling a mark itself; the mark is skipped by offset
    // instead. The one decoder carries a multibyte character split across chunk borders.
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder(QTextCodec::IgnoreHeader));

    // The sheet is emptied, keeping its name, before parsing; if parsing throws, the sheet keeps
    // the rows read so far.
    sheet = TSheet(sheet.Name());
    try {
        TTextParser parser(delimiter, sheet, options);
        parser.Feed(decoder->toUnicode(bytes.constData() + markLength, bytes.size() - markLength));
        while (!file.atEnd()) {
            bytes = file.read(chunkSize);
            // An empty read with an error is a read failure.
            if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
                throw EKorvalenError(CannotRead(path, file.errorString()));
            parser.Feed(decoder->toUnicode(bytes));
        }
        if (file.error() != QFileDevice::NoError)
            throw EKorvalenError(CannotRead(path, file.errorString()));
        parser.Finish();
    } catch (const TTextParser::TBadLine &bad) {
        throw EKorvalenError(CannotRead(path, bad.Reason));
    } catch (const std::out_of_range &) {
        // Exceptions of this type that reach here from the sheet while rows are stored are
        // reported as a table too big for a sheet.
        throw EKorvalenError(CannotRead(path, QStringLiteral("het bestand heeft meer rijen of kolommen dan een werkblad kan bevatten")));
    }
}

void TDelimitedText::Write(const TSheet &sheet, const QString &path, const TDelimitedWriteOptions &options)
{
    Write(std::vector<const TSheet *>{&sheet}, path, options);
}

void TDelimitedText::Write(const std::vector<const TSheet *> &parts, const QString &path,
                           const TDelimitedWriteOptions &options)
{
    // An unknown code page is refused before TSafeSave is made, so nothing is written.
    QTextCodec *codec = QTextCodec::codecForName(options.CodecName);
    if (!codec)
        throw EKorvalenError(TSafeSave::CannotSave(path, QStringLiteral("onbekende tekenset '%1'").arg(QString::fromLatin1(options.CodecName))));
    std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    // UTF-8 needs no encoder of its own, so the threads that make the lines encode them too;
    // another code page is encoded by the one encoder, in order.
    const bool utf8 = codec->mibEnum() == 106;

    TSafeSave file(path);
    // The mark U+FEFF is encoded in the chosen code page.
    if (options.ByteOrderMark)
        file.Write(encoder->fromUnicode(QString(QChar(0xFEFF))));

    // Blocks of rows are turned into text side by side and written in row order; a few blocks
    // per thread at a time, so that a big sheet is never held as text whole.
    struct TBlock
    {
        const TSheet *Sheet;
        int First, Last; // rows, from 1
    };
    std::vector<TBlock> blocks;
    int cols = 0;
    for (const TSheet *part : parts) {
        // cols is the widest part, so every line of every part gets the same number of delimiters.
        cols = std::max(cols, part->ColCount());
        const int rows = part->RowCount();
        // 10000 rows give blocks 1–4096, 4097–8192 and 8193–10000.
        for (int first = 1; first <= rows; first += RowsPerBlock)
            blocks.push_back(TBlock{part, first, std::min(rows, first + RowsPerBlock - 1)});
    }
    const int count = int(blocks.size());
    // A single block is made on the calling thread, without a pool.
    const int threads = count > 1 ? TWorkerPool::ThreadsFor(options.Threads, count) : 1;
    std::unique_ptr<TWorkerPool> pool = threads > 1 ? std::make_unique<TWorkerPool>(threads) : nullptr;
    const int window = threads * 4;
    // There are at most window slots and at least one; slot k holds the k-th block of the current
    // window.
    std::vector<QByteArray> bytes(static_cast<size_t>(std::min(window, std::max(count, 1))));
    std::vector<QString> texts(bytes.size());
    for (int first = 0; first < count; first += window) {
        const int inWindow = std::min(window, count - first);
        // k counts within the window; blocks[first + k] is the block and slot k its output.
        const auto makeBlocks = [&](uint32_t begin, uint32_t end) {
            for (uint32_t k = begin; k < end; ++k) {
                const TBlock &block = blocks[size_t(first) + k];
                const TSheet &sheet = *block.Sheet;
                QString text;
                for (int r = block.First; r <= block.Last; ++r) {
                    const auto &cells = sheet.RowCells(r);
                    for (int c = 1; c <= cols; ++c) {
                        if (c > 1)
                            text += options.Delimiter;
                        // Cells past the stored end of a row are written as empty fields.
                        if (size_t(c) > cells.size())
                            continue;
                        const QString field = sheet.DisplayText(cells[size_t(c - 1)]);
                        // Quoting doubles each quote inside the field.
                        if (options.QuoteFields && NeedsQuotes(field, options.Delimiter)) {
                            QString quoted = field;
                            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
                            text += QLatin1Char('"') + quoted + QLatin1Char('"');
                        } else {
                            text += field;
                        }
                    }
                    text += options.LineEnd;
                }
                // UTF-8 is encoded here, in parallel; other code pages keep the text for the
                // single encoder below, which must see the blocks in order.
                if (utf8)
                    bytes[k] = text.toUtf8();
                else
                    texts[k] = std::move(text);
            }
        };
        if (pool)
            pool->Run(uint32_t(inWindow), 1, makeBlocks);
        else
            makeBlocks(0, uint32_t(inWindow));
        // Blocks are written in row order, and each slot is cleared so that a window's text is
        // freed before the next window is made.
        for (int k = 0; k < inWindow; ++k) {
            file.Write(utf8 ? bytes[size_t(k)] : encoder->fromUnicode(texts[size_t(k)]));
            bytes[size_t(k)].clear();
            texts[size_t(k)].clear();
        }
    }
    // Commit runs only after every block has been written.
    file.Commit();
}
