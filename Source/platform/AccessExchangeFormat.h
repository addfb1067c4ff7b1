#pragma once
// What the Access reader (korvalen_access_reader, a process of its own) tells the program: a byte
// stream with nothing but lengths, counts and tagged values, which the program checks item by
// item before it believes any of it. The reader works on files it cannot trust, so the stream is
// the only thing that crosses over; a reader that dies half-way leaves a stream without its end.
//
// No Qt here: the reader links nothing but libmdb and GLib.
//
//   stream   = magic "KVAX", version byte, then records
//   record   = tag byte and its fields; integers little-endian
//   'N' tables  u32 count, count × name
//   'C' table   name, u32 row count the table states, u16 columns, per column: name, u8 type
//   'R' row     one value per column of the last 'C'
//   'E' failure u8 failure kind, text (the reader's own words)
//   'Z' done    u64 records sent ('N' names or 'R' rows); nothing may follow
//   name, text  u32 byte count, UTF-8 bytes
//   value       u8 kind: 0 null; 1 integer (i64); 2 real (f64); 3 Boolean (u8 0/1);
//               4 text; 5 date (f64, days since 30 December 1899, time as the fraction)

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace AccessExchange {

constexpr char Magic[4] = {'K', 'V', 'A', 'X'};
constexpr uint8_t Version = 1;

enum TTag : uint8_t
{
    tagTables = 'N',
    tagTable = 'C',
    tagRow = 'R',
    tagFailure = 'E',
    tagDone = 'Z',
};

enum TValueKind : uint8_t
{
    vkNull = 0,
    vkInteger = 1,
    vkReal = 2,
    vkBoolean = 3,
    vkText = 4,
    vkDate = 5,
};

enum TFailureKind : uint8_t
{
    fkCannotOpen = 1,      // no Access database libmdb can read, or its catalogue is unreadable
    fkNoSuchTable = 2,     // no user table of that name
    fkTableUnreadable = 3, // its definition, its columns or a row cannot be read
};

// libmdb's column types that carry a value (others are read as NULL).
enum TColumnType : uint8_t
{
    ctBool = 0x01,
    ctByte = 0x02,
    ctInt = 0x03,
    ctLongInt = 0x04,
    ctMoney = 0x05,
    ctFloat = 0x06,
    ctDouble = 0x07,
    ctDateTime = 0x08,
    ctText = 0x0a,
    ctMemo = 0x0c,
    ctNumeric = 0x10,
};

// Upper bounds the reader keeps and the program enforces.
constexpr uint32_t MaxNameBytes = 256;    // libmdb's object and column names
constexpr uint32_t MaxTextBytes = 65536;  // a text value (memo texts are cut there)
constexpr uint32_t MaxMessageBytes = 4096;
constexpr uint32_t MaxColumns = 256;      // Access allows 255
constexpr uint32_t MaxTables = 32768;
// Values of one table: a mapping database of a whole province has a few million; each costs the
// program some 40 bytes once read.
constexpr uint64_t MaxValues = 20000000;

// Builds the stream and hands it on in pieces (to a pipe in the reader, to memory in tests).
class TWriter
{
public:
    explicit TWriter(std::function<void(const char *, size_t)> sink) : FSink(std::move(sink))
    {
        Bytes(Magic, sizeof Magic);
        U8(Version);
    }
    ~TWriter() = default;
    TWriter(const TWriter &) = delete;
    TWriter &operator=(const TWriter &) = delete;

    void U8(uint8_t v) { FBuffer.push_back(char(v)); Spill(); }
    void U16(uint16_t v) { Little(v, 2); }
    void U32(uint32_t v) { Little(v, 4); }
    void U64(uint64_t v) { Little(v, 8); }
    void I64(int64_t v) { Little(uint64_t(v), 8); }
    void F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Little(bits, 8);
    }
    // A text of at most limit bytes (longer ones are cut: the stream never carries more).
    void Text(const char *text, size_t length, uint32_t limit)
    {
        if (length > limit)
            length = limit;
        U32(uint32_t(length));
        Bytes(text, length);
    }
    void Text(const std::string &text, uint32_t limit) { Text(text.data(), text.size(), limit); }

    void Failure(TFailureKind kind, const std::string &message)
    {
        U8(tagFailure);
        U8(kind);
        Text(message, MaxMessageBytes);
        Flush();
    }
    void Done(uint64_t records)
    {
        U8(tagDone);
        U64(records);
        Flush();
    }

    void Flush()
    {
        if (!FBuffer.empty())
            FSink(FBuffer.data(), FBuffer.size());
        FBuffer.clear();
    }

private:
    void Little(uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            FBuffer.push_back(char((v >> (8 * i)) & 0xff));
        Spill();
    }
    void Bytes(const char *data, size_t length)
    {
        FBuffer.append(data, length);
        Spill();
    }
    // The reader streams a table out instead of holding it.
    void Spill()
    {
        if (FBuffer.size() >= 65536)
            Flush();
    }

    std::function<void(const char *, size_t)> FSink;
    std::string FBuffer;
};

} // namespace AccessExchange
