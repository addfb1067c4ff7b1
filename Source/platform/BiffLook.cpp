#include "BiffLook.h"

// glib/libgsf before Qt headers that might define Qt's keyword macros.
#include "GsfSupport.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const unsigned char OleSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

constexpr uint16_t RecordEof = 0x000A;
constexpr uint16_t RecordFilePass = 0x002F;
constexpr uint16_t RecordBoundSheet = 0x0085;
// The records that FILEPASS may follow are few and short; it stands near the start.
constexpr int LookBytes = 65536;

uint16_t Word(const QByteArray &b, int at) { return uint16_t(uchar(b[at]) | uchar(b[at + 1]) << 8); }

// The version a beginning-of-file record names, 0 when the record is none.
int BofVersion(const QByteArray &stream)
{
    if (stream.size() < 8)
        return 0;
    const uint16_t id = Word(stream, 0);
    const uint16_t length = Word(stream, 2);
    if (length < 4 || length > 20 || stream.size() < 4 + length)
        return 0;
    // The kind of substream: workbook globals, worksheet, chart, macro sheet, workspace.
    const uint16_t kind = Word(stream, 6);
    if (kind != 0x0005 && kind != 0x0006 && kind != 0x0010 && kind != 0x0020 && kind != 0x0040 && kind != 0x0100)
        return 0;
    switch (id) {
    case 0x0009: return 2;
    case 0x0209: return 3;
    case 0x0409: return 4;
    case 0x0809: return Word(stream, 4) >= 0x0600 ? 8 : 5;
    default: return 0;
    }
}

// The records of the workbook's first part, up to its end or its first sheet: FILEPASS stands
// there when the workbook is encrypted.
TBiffLook LookAtStream(const QByteArray &stream)
{
    TBiffLook look;
    look.Version = BofVersion(stream);
    look.Workbook = look.Version != 0;
    if (!look.Workbook)
        return look;
    for (int at = 4 + Word(stream, 2); at + 4 <= stream.size(); at += 4 + Word(stream, at + 2)) {
        const uint16_t id = Word(stream, at);
        if (id == RecordFilePass) {
            look.Encrypted = true;
            break;
        }
        if (id == RecordEof || id == RecordBoundSheet)
            break;
    }
    return look;
}

// The start of the workbook stream of a compound file; empty when there is none.
QByteArray WorkbookStreamStart(const QByteArray &file)
{
    InitGsf();
    const TQuietGsf quiet;
    TGPtr<GsfInput> source(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                                gsf_off_t(file.size()), FALSE));
    if (!source)
        return QByteArray();
    GError *error = nullptr;
    TGPtr<GsfInfile> root(gsf_infile_msole_new(source.get(), &error));
    g_clear_error(&error);
    if (!root)
        return QByteArray();
    TGPtr<GsfInput> stream = FindStream(root.get(), "Workbook");
    if (!stream)
        stream = FindStream(root.get(), "Book");
    if (!stream)
        return QByteArray();
    const gsf_off_t size = std::min<gsf_off_t>(gsf_input_size(stream.get()), LookBytes);
    if (size <= 0)
        return QByteArray();
    QByteArray start(int(size), Qt::Uninitialized);
    if (!gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8 *>(start.data())))
        return QByteArray();
    return start;
}

} // namespace

bool IsBareBiff(const QByteArray &file)
{
    return BofVersion(file.left(24)) != 0;
}

TBiffLook LookAtBiff(const QByteArray &file)
{
    if (file.size() >= 8 && std::memcmp(file.constData(), OleSignature, sizeof OleSignature) == 0)
        return LookAtStream(WorkbookStreamStart(file));
    return LookAtStream(file.left(LookBytes));
}
