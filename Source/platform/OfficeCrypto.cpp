/*
 * Reads and writes password-encrypted workbook packages in the agile (version 4.4) layout, which
 * lives inside a compound file. libgsf handles the container, OpenSSL does the hashing, AES-CBC
 * and HMAC, and QXmlStreamReader reads the XML descriptor. DecryptPackage opens the compound file
 * and parses the EncryptionInfo stream. It then recovers the secret key from the password through
 * an iterated hash and a verifier, and decrypts EncryptedPackage in 4096-byte segments while
 * checking an HMAC. EncryptPackage runs the same chain in reverse, writing a data-spaces storage,
 * the encrypted package and the descriptor straight into one QByteArray. Format problems are
 * thrown as TCryptoFault, which DecryptPackage and IsEncryptedPackage catch.
 */
#include "OfficeCrypto.h"

#include "CompoundFile.h"
#include "KorvalenError.h"

// glib/libgsf before Qt headers that might define Qt's keyword macros.
#include "GsfSupport.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// ---- constants of the format ---------------------------------------------------------------

constexpr int kSegmentLength = 4096;      // plaintext bytes per independently encrypted segment
// AES block size in bytes; it is also the IV length and the only blockSize the descriptor may
// declare.
constexpr int kAesBlock = 16;
constexpr qint64 kMaxInfoSize = 1 << 20;  // a real EncryptionInfo is a few kB
constexpr int kMaxSpinCount = 10000000;   // the format's own upper bound
constexpr int kMaxPasswordLength = 255;   // what the spreadsheet programs accept
// Length of every random salt and verifier input made when encrypting; decryption accepts whatever
// salt size the descriptor declares and checks it against the decoded salt.
constexpr int kSaltLength = 16;

// Block keys that make the different keys and IVs from one password hash or salt.
const unsigned char kBlockVerifierInput[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
const unsigned char kBlockVerifierValue[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
const unsigned char kBlockKeyValue[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
const unsigned char kBlockHmacKey[8] = {0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6};
const unsigned char kBlockHmacValue[8] = {0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33};

// Compared against the first 8 bytes of the file by HasOleSignature.
const unsigned char kOleSignature[8] = {0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1};

// The descriptor parser matches element namespaces against these exactly, and EncryptPackage
// writes them into the XML it builds; the certificate namespace only marks that a certificate
// encryptor is present.
const char kNsEncryption[] = "http://schemas.microsoft.com/office/2006/encryption";
const char kNsPassword[] = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
const char kNsCertificate[] = "http://schemas.microsoft.com/office/2006/keyEncryptor/certificate";

// Stream names looked up in the root storage when opening, and created there when writing.
const char kStreamInfo[] = "EncryptionInfo";
const char kStreamPackage[] = "EncryptedPackage";

// Wraps n raw bytes, such as an 8-byte block key or a digest, in a QByteArray.
QByteArray Bytes(const unsigned char *p, int n)
{
    return QByteArray(reinterpret_cast<const char *>(p), n);
}

// ---- failures ------------------------------------------------------------------------------
// Raised inside; DecryptPackage turns them into the message for the user, naming the file.

enum class TFault { NotEncrypted, Damaged, Unsupported, WrongPassword };

// Kind selects the message template in FaultMessage; Detail fills the %2 placeholder, which exists
// only for Unsupported and Damaged.
struct TCryptoFault
{
    TFault Kind;
    QString Detail;
};

[[noreturn]] void Fail(TFault kind, const QString &detail = QString())
{
    throw TCryptoFault{kind, detail};
}

[[noreturn]] void Damaged(const QString &detail)
{
    Fail(TFault::Damaged, detail);
}

// Thrown as EKorvalenError, not TCryptoFault, so it skips FaultMessage and is not turned into
// false by IsEncryptedPackage.
[[noreturn]] void CryptoLibraryFailure()
{
    throw EKorvalenError(
        QStringLiteral("De versleutelingsbibliotheek gaf een onverwachte fout."));
}

// An empty label inserts nothing; a label "a.xlsx" inserts " 'a.xlsx'" right after the noun.
// Damaged breaks out of the switch to the final return, so every enum value yields a message.
QString FaultMessage(const TCryptoFault &fault, const QString &label)
{
    const QString quoted = label.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(label);
    switch (fault.Kind) {
    case TFault::WrongPassword:
        return QStringLiteral("Het wachtwoord van de werkmap%1 is onjuist.").arg(quoted);
    case TFault::NotEncrypted:
        return QStringLiteral("Het bestand%1 is geen versleutelde werkmap.").arg(quoted);
    case TFault::Unsupported:
        return QStringLiteral("De werkmap%1 is versleuteld op een manier die niet wordt "
                              "ondersteund (%2).")
            .arg(quoted, fault.Detail);
    case TFault::Damaged:
        break;
    }
    return QStringLiteral("De versleutelde werkmap%1 is beschadigd (%2).").arg(quoted, fault.Detail);
}

// ---- little-endian helpers -----------------------------------------------------------------

void PutU32(QByteArray &out, quint32 v)
{
    // Little-endian: 0x00040004 becomes the bytes 04 00 04 00.
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char((v >> 24) & 0xff)};
    out.append(b, 4);
}

// Little-endian read; the caller must have 4 readable bytes at p.
quint32 GetU32(const unsigned char *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint64 GetU64(const unsigned char *p)
{
    // Low 32-bit word first, matching the 8-byte size header that EncryptPackage writes byte by
    // byte.
    return quint64(GetU32(p)) | quint64(GetU32(p + 4)) << 32;
}

// Each QChar is one UTF-16 code unit, so a character outside the basic plane goes out as its two
// surrogate units; low byte first, so "A" becomes 41 00.
QByteArray Utf16Le(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (const QChar c : s) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Truncates, or pads with 0x36, to the length the cipher needs (keys and IVs alike).
QByteArray FitTo(QByteArray bytes, int length)
{
    // Example: a 64-byte SHA-512 digest is cut to 32 bytes for an AES-256 key, while a 20-byte
    // SHA-1 digest gets 12 bytes of 0x36 to reach 32.
    if (bytes.size() > length)
        bytes.truncate(length);
    else if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), char(0x36)));
    return bytes;
}

int RoundUpToBlock(qint64 n)
{
    // Rounds up to a multiple of 16: 0 stays 0, 100 becomes 112, 4096 stays 4096. The result is an
    // int, so callers keep n far below the int limit.
    return int((n + kAesBlock - 1) / kAesBlock * kAesBlock);
}

// ---- OpenSSL wrappers ----------------------------------------------------------------------

struct TMdDeleter
{
    // One deleter with an overload per OpenSSL type, so the single TSslPtr alias frees each object
    // with its matching free function.
    void operator()(EVP_MD *p) const { EVP_MD_free(p); }
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
    void operator()(EVP_CIPHER *p) const { EVP_CIPHER_free(p); }
    void operator()(EVP_CIPHER_CTX *p) const { EVP_CIPHER_CTX_free(p); }
    void operator()(EVP_MAC *p) const { EVP_MAC_free(p); }
    void operator()(EVP_MAC_CTX *p) const { EVP_MAC_CTX_free(p); }
};
template <class T> using TSslPtr = std::unique_ptr<T, TMdDeleter>;

// The hash names the format uses, which are also OpenSSL's names for them.
bool IsKnownHash(const QString &name)
{
    // Exact, case-sensitive match; CheckKeyParams and EncryptPackage call this before any THash is
    // built from a descriptor or caller name.
    return name == QLatin1String("SHA1") || name == QLatin1String("SHA256")
           || name == QLatin1String("SHA384") || name == QLatin1String("SHA512");
}

// Holds a fetched digest and one reusable context: Begin starts a digest, Add feeds it, and End
// finishes it, after which Begin is needed again. Of runs all three for one or two inputs.
class THash
{
public:
    // The Latin-1 name is stored so Name() stays valid for THmac, which fetches HMAC with the same
    // digest name.
    explicit THash(const QString &name) : FName(name.toLatin1())
    {
        FMd.reset(EVP_MD_fetch(nullptr, FName.constData(), nullptr));
        FCtx.reset(EVP_MD_CTX_new());
        if (!FMd || !FCtx)
            CryptoLibraryFailure();
    }
    int Size() const { return EVP_MD_get_size(FMd.get()); }
    const char *Name() const { return FName.constData(); }

    void Begin()
    {
        if (EVP_DigestInit_ex2(FCtx.get(), FMd.get(), nullptr) != 1)
            CryptoLibraryFailure();
    }
    void Add(const void *data, size_t n)
    {
        // Empty input skips the library call, which lets Of take a default empty second argument.
        if (n > 0 && EVP_DigestUpdate(FCtx.get(), data, n) != 1)
            CryptoLibraryFailure();
    }
    void Add(const QByteArray &b) { Add(b.constData(), size_t(b.size())); }
    // Writes Size() bytes.
    void End(unsigned char *out)
    {
        // out must have room for Size() bytes; the length OpenSSL reports is not used.
        unsigned int n = 0;
        if (EVP_DigestFinal_ex(FCtx.get(), out, &n) != 1)
            CryptoLibraryFailure();
    }
    QByteArray Of(const QByteArray &a, const QByteArray &b = QByteArray())
    {
        QByteArray out(Size(), Qt::Uninitialized);
        Begin();
        Add(a);
        Add(b);
        End(reinterpret_cast<unsigned char *>(out.data()));
        return out;
    }

private:
    QByteArray FName;
    TSslPtr<EVP_MD> FMd;
    TSslPtr<EVP_MD_CTX> FCtx;
};

// H(salt + password), then spinCount rounds of H(round number + previous hash).
QByteArray IteratedPasswordHash(THash &hash, const QByteArray &salt, const QString &password,
                                int spinCount)
{
    // buf holds a 4-byte round counter followed by the current hash, so each round hashes counter
    // plus previous hash and writes the new hash back over the old one in place. With spinCount 0
    // the result is simply H(salt + UTF-16LE password).
    const int n = hash.Size();
    unsigned char buf[4 + EVP_MAX_MD_SIZE];
    hash.Begin();
    hash.Add(salt);
    hash.Add(Utf16Le(password));
    hash.End(buf + 4);
    // The counter is unsigned 32-bit; both callers bound spinCount to 0..kMaxSpinCount before it
    // gets here.
    for (quint32 i = 0; i < quint32(spinCount); ++i) {
        buf[0] = i & 0xff;
        buf[1] = (i >> 8) & 0xff;
        buf[2] = (i >> 16) & 0xff;
        buf[3] = (i >> 24) & 0xff;
        hash.Begin();
        hash.Add(buf, size_t(4 + n));
        hash.End(buf + 4);
    }
    return Bytes(buf + 4, n);
}

// H(password hash + 8-byte block key) fitted to the key length; for example, SHA-512 with a
// 256-bit key takes the first 32 of 64 bytes.
QByteArray DerivedKey(THash &hash, const QByteArray &passwordHash, const unsigned char *blockKey,
                      int keyBytes)
{
    return FitTo(hash.Of(passwordHash, Bytes(blockKey, 8)), keyBytes);
}

// H(salt + block key) fitted to 16 bytes. This gives the IVs for the HMAC key, the HMAC value and
// each package segment; the password-key ciphers instead use the salt itself as IV.
QByteArray DerivedIv(THash &hash, const QByteArray &salt, const QByteArray &blockKey)
{
    return FitTo(hash.Of(salt, blockKey), kAesBlock);
}

// The segment index as 4 little-endian bytes, so segment 2 gives 02 00 00 00 as the block key for
// its IV.
QByteArray SegmentBlockKey(quint32 index)
{
    QByteArray b;
    PutU32(b, index);
    return b;
}

// AES in CBC mode without padding; the key schedule is made once, the IV set per call.
class TAesCbc
{
public:
    TAesCbc(const QByteArray &key, bool encrypt) : FEncrypt(encrypt ? 1 : 0)
    {
        // Any key length other than 16 or 24 selects AES-256, so a length that fits no variant is
        // caught by the key-length check below and fails there.
        const char *name = key.size() == 16   ? "AES-128-CBC"
                           : key.size() == 24 ? "AES-192-CBC"
                                              : "AES-256-CBC";
        FCipher.reset(EVP_CIPHER_fetch(nullptr, name, nullptr));
        FCtx.reset(EVP_CIPHER_CTX_new());
        if (!FCipher || !FCtx || EVP_CIPHER_get_key_length(FCipher.get()) != key.size())
            CryptoLibraryFailure();
        // Sets the key once with no IV and turns padding off, so Final adds no bytes and output
        // length always equals input length.
        if (EVP_CipherInit_ex2(FCtx.get(), FCipher.get(),
                               reinterpret_cast<const unsigned char *>(key.constData()), nullptr,
                               FEncrypt, nullptr)
                != 1
            || EVP_CIPHER_CTX_set_padding(FCtx.get(), 0) != 1)
            CryptoLibraryFailure();
    }

    // len must be a multiple of the block size; in and out may be the same buffer.
    void Run(const QByteArray &iv, const unsigned char *in, int len, unsigned char *out)
    {
        int n1 = 0, n2 = 0;
        // Re-initialising with only an IV keeps the key schedule; a produced length other than len
        // counts as a library failure.
        if (EVP_CipherInit_ex2(FCtx.get(), nullptr, nullptr,
                               reinterpret_cast<const unsigned char *>(iv.constData()), FEncrypt,
                               nullptr)
                != 1
            || EVP_CipherUpdate(FCtx.get(), out, &n1, in, len) != 1
            || EVP_CipherFinal_ex(FCtx.get(), out + n1, &n2) != 1 || n1 + n2 != len)
            CryptoLibraryFailure();
    }

    // Encrypting pads with zeros to whole blocks; ciphertext must already be whole blocks.
    QByteArray Run(const QByteArray &iv, QByteArray data)
    {
        // Encryption pads with zeros, so a 20-byte SHA-1 digest becomes 32 bytes. Empty or
        // misaligned ciphertext is reported as a damaged descriptor, not a library failure.
        if (FEncrypt)
            data.append(QByteArray(RoundUpToBlock(data.size()) - data.size(), '\0'));
        else if (data.isEmpty() || data.size() % kAesBlock != 0)
            Damaged(QStringLiteral("een versleutelde sleutel heeft een onjuiste lengte"));
        QByteArray out(data.size(), Qt::Uninitialized);
        Run(iv, reinterpret_cast<const unsigned char *>(data.constData()), data.size(),
            reinterpret_cast<unsigned char *>(out.data()));
        return out;
    }

private:
    // Kept as the int flag OpenSSL's init call takes, because Run passes it again on every IV
    // reset.
    int FEncrypt;
    TSslPtr<EVP_CIPHER> FCipher;
    TSslPtr<EVP_CIPHER_CTX> FCtx;
};

// HMAC over a named digest; the key is passed at construction, Add feeds data, and Result finishes
// it, so one instance serves one message.
class THmac
{
public:
    THmac(const char *digest, const QByteArray &key)
    {
        FMac.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
        if (!FMac)
            CryptoLibraryFailure();
        FCtx.reset(EVP_MAC_CTX_new(FMac.get()));
        OSSL_PARAM params[2] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char *>(digest), 0),
            OSSL_PARAM_construct_end()};
        if (!FCtx
            || EVP_MAC_init(FCtx.get(), reinterpret_cast<const unsigned char *>(key.constData()),
                            size_t(key.size()), params)
                   != 1)
            CryptoLibraryFailure();
    }
    void Add(const void *data, size_t n)
    {
        if (n > 0 && EVP_MAC_update(FCtx.get(), static_cast<const unsigned char *>(data), n) != 1)
            CryptoLibraryFailure();
    }
    QByteArray Result()
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        size_t n = 0;
        // n becomes the digest length, e.g. 64 for SHA-512; the buffer is EVP_MAX_MD_SIZE so any
        // supported digest fits.
        if (EVP_MAC_final(FCtx.get(), out, &n, sizeof out) != 1)
            CryptoLibraryFailure();
        return Bytes(out, int(n));
    }

private:
    TSslPtr<EVP_MAC> FMac;
    TSslPtr<EVP_MAC_CTX> FCtx;
};

// A failing random generator becomes a user-facing EKorvalenError instead of a library failure.
QByteArray RandomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), n) != 1)
        throw EKorvalenError(
            QStringLiteral("Er kon geen willekeurige sleutel voor de werkmap worden gemaakt."));
    return out;
}

bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    // Different sizes give false at once; equal sizes are compared with CRYPTO_memcmp, whose time
    // does not depend on where the bytes differ. Used for the password verifier and the HMAC.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// ---- libgsf output ----------------------------------------------------------------------

// A libgsf output that writes straight into a QByteArray reserved for the whole file, so the
// encrypted file exists once in memory instead of once in libgsf and again in the result.
struct TKorvalenGsfByteArrayOutput
{
    // Must be the first member so a GsfOutput pointer can be cast to this struct in the callbacks.
    GsfOutput Parent;
    // Not owned; the QByteArray must outlive the output object.
    QByteArray *Target;
};

struct TKorvalenGsfByteArrayOutputClass
{
    GsfOutputClass Parent;
};

// Registers the GObject type and expects the class_init and init functions defined below under
// these names.
G_DEFINE_TYPE(TKorvalenGsfByteArrayOutput, t_korvalen_gsf_byte_array_output, GSF_OUTPUT_TYPE)

gboolean ByteArrayOutputWrite(GsfOutput *output, size_t n, const guint8 *data)
{
    // Writes at the position GsfOutput tracks, growing the array as needed. Example: size 800,
    // cur_offset 1000, n 512 resizes to 1512, zeroes bytes 800..999 and copies at 1000. Offsets
    // beyond the int range return FALSE, which makes the gsf write fail.
    QByteArray &target = *reinterpret_cast<TKorvalenGsfByteArrayOutput *>(output)->Target;
    const gsf_off_t at = output->cur_offset;
    const gsf_off_t end = at + gsf_off_t(n);
    if (at < 0 || end > gsf_off_t(std::numeric_limits<int>::max()))
        return FALSE;
    if (end > target.size()) {
        const int oldSize = target.size();
        target.resize(int(end));
        if (at > oldSize) // a seek past the end leaves a gap
            std::memset(target.data() + oldSize, 0, size_t(at - oldSize));
    }
    std::memcpy(target.data() + at, data, n);
    return TRUE;
}

gboolean ByteArrayOutputSeek(GsfOutput *, gsf_off_t, GSeekType)
{
    // Nothing to move here because the base class already updates cur_offset, which Write reads.
    return TRUE; // GsfOutput keeps the position; Write honours it
}

gboolean ByteArrayOutputClose(GsfOutput *)
{
    // There is nothing to flush, since every write already landed in the target array.
    return TRUE;
}

void t_korvalen_gsf_byte_array_output_class_init(TKorvalenGsfByteArrayOutputClass *klass)
{
    klass->Parent.Write = ByteArrayOutputWrite;
    klass->Parent.Seek = ByteArrayOutputSeek;
    klass->Parent.Close = ByteArrayOutputClose; // GsfOutput calls it unchecked
}

void t_korvalen_gsf_byte_array_output_init(TKorvalenGsfByteArrayOutput *self)
{
    // Null until NewByteArrayOutput sets it; a write before that would dereference null.
    self->Target = nullptr;
}

// The target must outlive the returned output; EncryptPackage releases the sink before it returns
// the array.
TGPtr<GsfOutput> NewByteArrayOutput(QByteArray &target)
{
    auto *out = static_cast<TKorvalenGsfByteArrayOutput *>(
        g_object_new(t_korvalen_gsf_byte_array_output_get_type(), nullptr));
    out->Target = &target;
    return TGPtr<GsfOutput>(&out->Parent);
}

bool HasOleSignature(const QByteArray &file)
{
    // Files shorter than 512 bytes or without the 8-byte signature count as not encrypted, not as
    // damaged.
    return file.size() >= 512 && std::memcmp(file.constData(), kOleSignature, 8) == 0;
}

// Source reads the caller's bytes directly, so the file array must outlive this struct; members
// are destroyed in reverse order, streams before Root before Source.
struct TOpenedFile
{
    TGPtr<GsfInput> Source;
    TGPtr<GsfInfile> Root;
    TGPtr<GsfInput> Info;
    TGPtr<GsfInput> Package;
};

// Opens the compound file over the caller's bytes (no copy). Throws NotEncrypted or Damaged.
TOpenedFile OpenEncryptedFile(const QByteArray &file)
{
    InitGsf();
    if (!HasOleSignature(file))
        Fail(TFault::NotEncrypted);
    // libgsf leaves memory behind on some damaged directories: those never reach it.
    const QString defect = CompoundFileDefect(file);
    if (!defect.isEmpty())
        Damaged(QStringLiteral("de opslagstructuur is onleesbaar"));
    TOpenedFile f;
    // FALSE tells libgsf not to free the buffer, which still belongs to the caller.
    f.Source.reset(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                        gsf_off_t(file.size()), FALSE));
    if (!f.Source)
        CryptoLibraryFailure();
    GError *err = nullptr;
    f.Root.reset(gsf_infile_msole_new(f.Source.get(), &err));
    // Any error detail from libgsf is discarded; a null Root alone decides the outcome.
    g_clear_error(&err);
    if (!f.Root)
        Damaged(QStringLiteral("de opslagstructuur is onleesbaar"));
    f.Info = FindStream(f.Root.get(), kStreamInfo);
    f.Package = FindStream(f.Root.get(), kStreamPackage);
    // A valid compound file missing either stream is reported as not encrypted.
    if (!f.Info || !f.Package)
        Fail(TFault::NotEncrypted);
    return f;
}

QByteArray ReadWholeStream(GsfInput *in, qint64 maxSize)
{
    // The size is bounded before allocating, so an EncryptionInfo claiming 2 MB is rejected
    // without reserving memory; size 0 returns an empty array without reading.
    const gsf_off_t size = gsf_input_size(in);
    if (size < 0 || size > maxSize)
        Damaged(QStringLiteral("de versleutelingsgegevens zijn onleesbaar"));
    QByteArray out(int(size), Qt::Uninitialized);
    if (size > 0 && !gsf_input_read(in, size_t(size), reinterpret_cast<guint8 *>(out.data())))
        Damaged(QStringLiteral("de versleutelingsgegevens zijn onleesbaar"));
    return out;
}

// ---- the EncryptionInfo descriptor ---------------------------------------------------------

struct TKeyParams
{
    // Attribute values as read; ReadKeyParams enforces broad ranges and CheckKeyParams the exact
    // values and cross-checks.
    int SaltSize = 0;
    int BlockSize = 0;
    int KeyBits = 0;
    int HashSize = 0;
    QString CipherAlgorithm;
    QString CipherChaining;
    QString HashAlgorithm;
    QByteArray Salt;
};

// The Has flags record which elements were seen. The parser accepts only the first of each, and
// dataIntegrity is optional: without it no HMAC is checked.
struct TAgileInfo
{
    bool HasKeyData = false;
    TKeyParams KeyData;
    bool HasIntegrity = false;
    QByteArray EncryptedHmacKey;
    QByteArray EncryptedHmacValue;
    bool HasPasswordKey = false;
    bool HasCertificateKey = false;
    TKeyParams PasswordKey;
    int SpinCount = 0;
    QByteArray EncryptedVerifierHashInput;
    QByteArray EncryptedVerifierHashValue;
    QByteArray EncryptedKeyValue;
};

// Also used as the detail for every descriptor error, so the user sees one message for any
// malformed descriptor.
const QString kBadDescriptor = QStringLiteral("de versleutelingsgegevens zijn onleesbaar");

// A missing attribute is damage; a present but empty value is returned as it is.
QString TextAttr(const QXmlStreamAttributes &attrs, const char *name)
{
    const QLatin1String key(name);
    if (!attrs.hasAttribute(key))
        Damaged(kBadDescriptor);
    return attrs.value(key).toString();
}

// Parsed as a 64-bit value so out-of-int numbers fail the range check instead of wrapping; "abc"
// and blockSize "8192" are both damage.
int IntAttr(const QXmlStreamAttributes &attrs, const char *name, int min, int max)
{
    bool ok = false;
    const qlonglong v = TextAttr(attrs, name).toLongLong(&ok);
    if (!ok || v < min || v > max)
        Damaged(kBadDescriptor);
    return int(v);
}

QByteArray Base64Attr(const QXmlStreamAttributes &attrs, const char *name)
{
    // Decoding aborts on any invalid base64 character instead of skipping it.
    const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(
        TextAttr(attrs, name).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        Damaged(kBadDescriptor);
    return r.decoded;
}

// Only broad plausibility ranges here; whether the values are usable is decided by CheckKeyParams.
TKeyParams ReadKeyParams(const QXmlStreamAttributes &attrs)
{
    TKeyParams p;
    p.SaltSize = IntAttr(attrs, "saltSize", 1, 65536);
    p.BlockSize = IntAttr(attrs, "blockSize", 2, 4096);
    p.KeyBits = IntAttr(attrs, "keyBits", 8, 1 << 20);
    p.HashSize = IntAttr(attrs, "hashSize", 1, 64);
    p.CipherAlgorithm = TextAttr(attrs, "cipherAlgorithm");
    p.CipherChaining = TextAttr(attrs, "cipherChaining");
    p.HashAlgorithm = TextAttr(attrs, "hashAlgorithm");
    p.Salt = Base64Attr(attrs, "saltValue");
    return p;
}

// What we can decrypt: AES in CBC mode with a SHA hash; the declared sizes must agree.
void CheckKeyParams(const TKeyParams &p)
{
    if (p.CipherAlgorithm != QLatin1String("AES"))
        Fail(TFault::Unsupported, QStringLiteral("algoritme %1").arg(p.CipherAlgorithm));
    if (p.CipherChaining != QLatin1String("ChainingModeCBC"))
        Fail(TFault::Unsupported, QStringLiteral("ketening %1").arg(p.CipherChaining));
    if (!IsKnownHash(p.HashAlgorithm))
        Fail(TFault::Unsupported, QStringLiteral("hashfunctie %1").arg(p.HashAlgorithm));
    if (p.KeyBits != 128 && p.KeyBits != 192 && p.KeyBits != 256)
        Fail(TFault::Unsupported, QStringLiteral("sleutel van %1 bits").arg(p.KeyBits));
    if (p.BlockSize != kAesBlock || p.Salt.size() != p.SaltSize
        || p.HashSize != THash(p.HashAlgorithm).Size())
        Damaged(kBadDescriptor);
}

// The next child element of the current element (true), or its end (false). Text between the
// elements is damage: a "<" turned into a letter makes an element into text.
bool NextChild(QXmlStreamReader &xml)
{
    // Comments and other node kinds are skipped. At end of input, including after an XML error, it
    // returns false, and the caller checks hasError afterwards.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace())
                Damaged(kBadDescriptor);
            break;
        default:
            break;
        }
    }
    return false;
}

// The descriptor is read strictly: an element we do not know, or text where elements belong, is
// damage, not something to skip. Otherwise one damaged byte in or before "dataIntegrity" would
// quietly switch the integrity check off and let damaged content through.
TAgileInfo ParseAgileDescriptor(const QByteArray &xmlBytes)
{
    TAgileInfo info;
    QXmlStreamReader xml(xmlBytes);
    const auto is = [&xml](const char *ns, const char *name) {
        return xml.namespaceUri() == QLatin1String(ns) && xml.name() == QLatin1String(name);
    };
    // The first element must be encryption in the encryption namespace.
    if (!NextChild(xml) || !is(kNsEncryption, "encryption"))
        Damaged(kBadDescriptor);
    bool hasEncryptors = false;
    while (NextChild(xml)) {
        // A second keyData fails the HasKeyData test and falls through to the final else, so
        // duplicates are damage; the same holds for dataIntegrity and keyEncryptors.
        if (is(kNsEncryption, "keyData") && !info.HasKeyData) {
            info.KeyData = ReadKeyParams(xml.attributes());
            info.HasKeyData = true;
            // Children of keyData are not inspected; only its attributes matter.
            xml.skipCurrentElement();
        } else if (is(kNsEncryption, "dataIntegrity") && !info.HasIntegrity) {
            const QXmlStreamAttributes attrs = xml.attributes();
            info.EncryptedHmacKey = Base64Attr(attrs, "encryptedHmacKey");
            info.EncryptedHmacValue = Base64Attr(attrs, "encryptedHmacValue");
            info.HasIntegrity = true;
            xml.skipCurrentElement();
        } else if (is(kNsEncryption, "keyEncryptors") && !hasEncryptors) {
            hasEncryptors = true;
            while (NextChild(xml)) {
                // Every child of keyEncryptors must be a keyEncryptor element.
                if (!is(kNsEncryption, "keyEncryptor"))
                    Damaged(kBadDescriptor);
                while (NextChild(xml)) {
                    // Only the first password encryptedKey is read; any element in the certificate
                    // namespace is just noted, and anything else, including a second password key,
                    // is damage.
                    if (is(kNsPassword, "encryptedKey") && !info.HasPasswordKey) {
                        const QXmlStreamAttributes attrs = xml.attributes();
                        info.PasswordKey = ReadKeyParams(attrs);
                        info.SpinCount = IntAttr(attrs, "spinCount", 0, kMaxSpinCount);
                        info.EncryptedVerifierHashInput =
                            Base64Attr(attrs, "encryptedVerifierHashInput");
                        info.EncryptedVerifierHashValue =
                            Base64Attr(attrs, "encryptedVerifierHashValue");
                        info.EncryptedKeyValue = Base64Attr(attrs, "encryptedKeyValue");
                        info.HasPasswordKey = true;
                    } else if (xml.namespaceUri() == QLatin1String(kNsCertificate)) {
                        info.HasCertificateKey = true;
                    } else {
                        Damaged(kBadDescriptor);
                    }
                    // Skips whatever is left inside the element just handled, so NextChild resumes
                    // at the next sibling.
                    xml.skipCurrentElement();
                }
            }
        } else {
            Damaged(kBadDescriptor);
        }
    }
    while (!xml.atEnd())
        xml.readNext(); // anything after the root must still be well-formed
    // keyData and keyEncryptors are required; an XML error anywhere, even after the root, is
    // damage.
    if (xml.hasError() || !info.HasKeyData || !hasEncryptors)
        Damaged(kBadDescriptor);
    // Certificate-only files are unsupported; files with no encryptor at all are damage.
    if (!info.HasPasswordKey) {
        if (info.HasCertificateKey)
            Fail(TFault::Unsupported, QStringLiteral("alleen met een certificaat te openen"));
        Damaged(kBadDescriptor);
    }
    // Both parameter sets must pass, because the password key unlocks the secret and keyData
    // drives the package cipher.
    CheckKeyParams(info.KeyData);
    CheckKeyParams(info.PasswordKey);
    return info;
}

// The first 8 bytes hold major and minor as 16-bit little-endian values, then 4 bytes that are not
// read. Bytes 04 00 04 00 give 4.4, the agile XML that follows; 03 00 02 00 gives an unsupported
// version.
TAgileInfo ReadEncryptionInfo(GsfInput *stream)
{
    const QByteArray info = ReadWholeStream(stream, kMaxInfoSize);
    if (info.size() < 8)
        Damaged(kBadDescriptor);
    const auto *p = reinterpret_cast<const unsigned char *>(info.constData());
    const int major = p[0] | p[1] << 8;
    const int minor = p[2] | p[3] << 8;
    if (major == 4 && minor == 4)
        return ParseAgileDescriptor(info.mid(8));
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        Fail(TFault::Unsupported, QStringLiteral("standaardversleuteling"));
    if ((major == 3 || major == 4) && minor == 3)
        Fail(TFault::Unsupported, QStringLiteral("uitbreidbare versleuteling"));
    // Damaged never returns, so no return statement is needed after it.
    Damaged(QStringLiteral("onbekende versie %1.%2 van de versleutelingsgegevens")
                .arg(major)
                .arg(minor));
}

// ---- decryption ----------------------------------------------------------------------------

// The intermediate key that encrypts the package, recovered with the password; throws
// WrongPassword when the verifier does not match.
QByteArray UnlockSecretKey(const TAgileInfo &info, const QString &password)
{
    // Uses the password salt, hash and spin count; every password-key cipher here uses the salt
    // fitted to 16 bytes as IV.
    const TKeyParams &pk = info.PasswordKey;
    THash hash(pk.HashAlgorithm);
    const QByteArray pwHash = IteratedPasswordHash(hash, pk.Salt, password, info.SpinCount);
    const QByteArray iv = FitTo(pk.Salt, kAesBlock);
    const int keyBytes = pk.KeyBits / 8;

    TAesCbc inputCipher(DerivedKey(hash, pwHash, kBlockVerifierInput, keyBytes), false);
    const QByteArray verifierInput = inputCipher.Run(iv, info.EncryptedVerifierHashInput);
    // The decrypted verifier input is padded to whole blocks; only the first SaltSize bytes were
    // hashed when encrypting.
    if (verifierInput.size() < pk.SaltSize)
        Damaged(kBadDescriptor);
    const QByteArray expected = hash.Of(verifierInput.left(pk.SaltSize));

    TAesCbc valueCipher(DerivedKey(hash, pwHash, kBlockVerifierValue, keyBytes), false);
    const QByteArray verifierValue = valueCipher.Run(iv, info.EncryptedVerifierHashValue);
    if (verifierValue.size() < pk.HashSize)
        Damaged(kBadDescriptor);
    // A mismatch cannot tell a wrong password from a damaged verifier, so it is reported as a
    // wrong password.
    if (!SameBytes(verifierValue.left(pk.HashSize), expected))
        Fail(TFault::WrongPassword);

    TAesCbc keyCipher(DerivedKey(hash, pwHash, kBlockKeyValue, keyBytes), false);
    const QByteArray secret = keyCipher.Run(iv, info.EncryptedKeyValue);
    // The secret's length follows the keyData key size, not the password key size: keyData 256
    // bits takes the first 32 decrypted bytes.
    const int secretBytes = info.KeyData.KeyBits / 8;
    if (secret.size() < secretBytes)
        Damaged(kBadDescriptor);
    return secret.left(secretBytes);
}

QByteArray DecryptPackageStream(GsfInput *stream, const TAgileInfo &info, const QByteArray &secret)
{
    const TKeyParams &kd = info.KeyData;
    THash hash(kd.HashAlgorithm);

    std::unique_ptr<THmac> hmac;
    QByteArray expectedHmac;
    // The HMAC key and value are decrypted with the secret key under IVs from the keyData salt and
    // the two block keys, then cut from their block padding to HashSize.
    if (info.HasIntegrity) {
        TAesCbc cipher(secret, false);
        const QByteArray hmacKey =
            cipher.Run(DerivedIv(hash, kd.Salt, Bytes(kBlockHmacKey, 8)), info.EncryptedHmacKey);
        expectedHmac = cipher.Run(DerivedIv(hash, kd.Salt, Bytes(kBlockHmacValue, 8)),
                                  info.EncryptedHmacValue);
        if (hmacKey.size() < kd.HashSize || expectedHmac.size() < kd.HashSize)
            Damaged(kBadDescriptor);
        expectedHmac.truncate(kd.HashSize);
        hmac = std::make_unique<THmac>(hash.Name(), hmacKey.left(kd.HashSize));
    }

    const gsf_off_t streamSize = gsf_input_size(stream);
    unsigned char header[8];
    if (streamSize < 8 || !gsf_input_read(stream, 8, header))
        Damaged(QStringLiteral("de versleutelde inhoud ontbreekt"));
    // available counts the bytes after the 8-byte size header; the header value is the plaintext
    // length.
    const quint64 available = quint64(streamSize) - 8;
    const quint64 size = GetU64(header);
    const QString truncated = QStringLiteral("de versleutelde inhoud is ingekort");
    if (size > available)
        Damaged(truncated);
    // Example: size 5000 gives 2 segments; the last holds 904 bytes, rounded to 912, so at least
    // 4096 + 912 = 5008 bytes must follow the header.
    const quint64 segments = (size + kSegmentLength - 1) / kSegmentLength;
    if (segments > 0) {
        const quint64 last = size - (segments - 1) * kSegmentLength;
        if ((segments - 1) * kSegmentLength + quint64(RoundUpToBlock(qint64(last))) > available)
            Damaged(truncated);
    }
    // Keeps int(size) and every segment offset inside int range; this runs after the truncation
    // checks, so a lying header is reported as truncation first.
    if (size > quint64(std::numeric_limits<int>::max() - kSegmentLength))
        Fail(TFault::Unsupported, QStringLiteral("werkmap groter dan 2 GB"));
    // The HMAC covers the header too, exactly as EncryptPackage fed it.
    if (hmac)
        hmac->Add(header, 8);

    QByteArray out(int(size), Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    TAesCbc cipher(secret, false);
    unsigned char buf[kSegmentLength];
    unsigned char plain[kSegmentLength];
    quint64 pos = 0;
    // Reads everything after the header in chunks of up to 4096 bytes; once the segments are done,
    // reading continues only when an HMAC needs the remaining bytes.
    for (quint32 index = 0; pos < available; ++index) {
        if (index >= segments && !hmac)
            break; // bytes past the package only count for the integrity check
        const size_t n = size_t(std::min<quint64>(kSegmentLength, available - pos));
        if (!gsf_input_read(stream, n, buf))
            Damaged(QStringLiteral("de versleutelde inhoud is onleesbaar"));
        if (hmac)
            hmac->Add(buf, n);
        if (index < segments) {
            const quint64 offset = quint64(index) * kSegmentLength;
            // Full segments decrypt straight into the output. A short last segment decrypts its
            // rounded length into plain, and only the real bytes are copied, so padding is never
            // written past the end: size 5000 decrypts 912 bytes and copies 904.
            const int need = int(std::min<quint64>(kSegmentLength, size - offset));
            // Each segment's IV comes from its own index, so segments decrypt independently.
            const QByteArray iv = DerivedIv(hash, kd.Salt, SegmentBlockKey(index));
            if (need == kSegmentLength) {
                cipher.Run(iv, buf, kSegmentLength, dst + offset);
            } else {
                cipher.Run(iv, buf, RoundUpToBlock(need), plain);
                std::memcpy(dst + offset, plain, size_t(need));
            }
        }
        pos += n;
    }
    // Checked only after every byte was read; Result is called once, which finishes the HMAC.
    if (hmac && !SameBytes(hmac->Result(), expectedHmac))
        Damaged(QStringLiteral("de controlecode van de inhoud klopt niet"));
    return out;
}

// ---- encryption ----------------------------------------------------------------------------

void PutUnicodeLpP4(QByteArray &out, const QString &s)
{
    const QByteArray u = Utf16Le(s);
    PutU32(out, quint32(u.size()));
    out += u;
    while (out.size() % 4 != 0)
        out.append('\0');
}

void PutVersion10(QByteArray &out)
{
    PutU32(out, 1); // major 1, minor 0 (two 16-bit halves)
}

// The data-spaces storage that declares EncryptedPackage as strongly encrypted; the
// spreadsheet programs write it, and strict readers look for it.
QByteArray DataSpaceVersionStream()
{
    QByteArray b;
    // The name string followed by three version fields of 1.0 each.
    PutUnicodeLpP4(b, QStringLiteral("Microsoft.Container.DataSpaces"));
    PutVersion10(b);
    PutVersion10(b);
    PutVersion10(b);
    return b;
}

// The entry length field counts itself: the entry is 8 + 36 + 56 = 100 bytes (both names padded),
// so 104 is written.
QByteArray DataSpaceMapStream()
{
    QByteArray entry;
    PutU32(entry, 1); // one reference component
    PutU32(entry, 0); // ... which is a stream
    PutUnicodeLpP4(entry, QString::fromLatin1(kStreamPackage));
    PutUnicodeLpP4(entry, QStringLiteral("StrongEncryptionDataSpace"));
    QByteArray b;
    PutU32(b, 8); // header length
    PutU32(b, 1); // one entry
    PutU32(b, quint32(entry.size() + 4));
    b += entry;
    return b;
}

QByteArray DataSpaceDefinitionStream()
{
    // Header length, the transform count and one transform name.
    QByteArray b;
    PutU32(b, 8); // header length
    PutU32(b, 1); // one transform
    PutUnicodeLpP4(b, QStringLiteral("StrongEncryptionTransform"));
    return b;
}

// The identifier string takes 4 + 76 = 80 bytes, so the first field is 88.
QByteArray TransformPrimaryStream()
{
    QByteArray id;
    PutUnicodeLpP4(id, QStringLiteral("{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}"));
    QByteArray b;
    PutU32(b, quint32(8 + id.size())); // bytes before the transform name
    PutU32(b, 1);                      // transform type
    b += id;
    PutUnicodeLpP4(b, QStringLiteral("Microsoft.Container.EncryptionTransform"));
    PutVersion10(b);
    PutVersion10(b);
    PutVersion10(b);
    PutU32(b, 0); // encryption name: empty
    PutU32(b, 0); // block size
    PutU32(b, 0); // cipher mode
    PutU32(b, 4); // reserved
    return b;
}

// A child stream of an OLE output that is closed on every path.
class TOleStream
{
public:
    TOleStream(GsfOutfile *dir, const char *name)
        : FOut(gsf_outfile_new_child(dir, name, FALSE))
    {
        if (!FOut)
            WriteFailure();
    }
    ~TOleStream()
    {
        if (FOut && !gsf_output_is_closed(FOut.get()))
            gsf_output_close(FOut.get());
    }
    void Write(const void *data, size_t n)
    {
        if (n > 0 && !gsf_output_write(FOut.get(), n, static_cast<const guint8 *>(data)))
            WriteFailure();
    }
    void Write(const QByteArray &b) { Write(b.constData(), size_t(b.size())); }
    void Close()
    {
        if (!gsf_output_close(FOut.get()))
            WriteFailure();
    }
    [[noreturn]] static void WriteFailure()
    {
        throw EKorvalenError(
            QStringLiteral("De versleutelde werkmap kon niet worden opgebouwd."));
    }

private:
    TGPtr<GsfOutput> FOut;
};

void WriteStream(GsfOutfile *dir, const char *name, const QByteArray &data)
{
    TOleStream s(dir, name);
    s.Write(data);
    s.Close();
}

TGPtr<GsfOutfile> NewStorage(GsfOutfile *dir, const char *name)
{
    // TRUE asks for a storage that can hold children.
    TGPtr<GsfOutfile> child(GSF_OUTFILE(gsf_outfile_new_child(dir, name, TRUE)));
    if (!child)
        TOleStream::WriteFailure();
    return child;
}

// A storage is closed only after all its children, which WriteDataSpaces follows by closing
// innermost first.
void CloseStorage(GsfOutfile *dir)
{
    if (!gsf_output_close(GSF_OUTPUT(dir)))
        TOleStream::WriteFailure();
}

// Builds a nested storage tree; each inner storage is closed before the one that holds it, and the
// top storage is closed last.
void WriteDataSpaces(GsfOutfile *root)
{
    TGPtr<GsfOutfile> spaces = NewStorage(root, "\x06" "DataSpaces");
    WriteStream(spaces.get(), "Version", DataSpaceVersionStream());
    WriteStream(spaces.get(), "DataSpaceMap", DataSpaceMapStream());
    {
        TGPtr<GsfOutfile> info = NewStorage(spaces.get(), "DataSpaceInfo");
        WriteStream(info.get(), "StrongEncryptionDataSpace", DataSpaceDefinitionStream());
        CloseStorage(info.get());
    }
    {
        TGPtr<GsfOutfile> transforms = NewStorage(spaces.get(), "TransformInfo");
        TGPtr<GsfOutfile> strong = NewStorage(transforms.get(), "StrongEncryptionTransform");
        WriteStream(strong.get(), "\x06" "Primary", TransformPrimaryStream());
        CloseStorage(strong.get());
        CloseStorage(transforms.get());
    }
    CloseStorage(spaces.get());
}

// Attribute list without leading or trailing space; saltSize comes from the actual salt, blockSize
// is always 16, and the hash name is written as validated.
QString KeyParamsXml(const TAgileParams &params, const QByteArray &salt, int hashSize)
{
    return QStringLiteral("saltSize=\"%1\" blockSize=\"%2\" keyBits=\"%3\" hashSize=\"%4\" "
                          "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
                          "hashAlgorithm=\"%5\" saltValue=\"%6\"")
        .arg(salt.size())
        .arg(kAesBlock)
        .arg(params.KeyBits)
        .arg(hashSize)
        .arg(params.HashAlgorithm, QString::fromLatin1(salt.toBase64()));
}

} // namespace

QByteArray EncryptPackage(const QByteArray &package, const QString &password)
{
    // Uses default-constructed TAgileParams for key size, hash and spin count.
    return EncryptPackage(package, password, TAgileParams());
}

QByteArray EncryptPackage(const QByteArray &package, const QString &password,
                          const TAgileParams &params)
{
    // Empty and overlong passwords are refused; the length is counted in UTF-16 units, the same
    // units that get hashed.
    if (password.isEmpty())
        throw EKorvalenError(
            QStringLiteral("Een werkmap kan niet met een leeg wachtwoord worden versleuteld."));
    if (password.size() > kMaxPasswordLength)
        throw EKorvalenError(QStringLiteral("Het wachtwoord van een werkmap mag hoogstens %1 "
                                            "tekens lang zijn.")
                                 .arg(kMaxPasswordLength));
    // The same limits the decryptor enforces, so every file written here can be read back.
    if ((params.KeyBits != 128 && params.KeyBits != 192 && params.KeyBits != 256)
        || !IsKnownHash(params.HashAlgorithm) || params.SpinCount < 0
        || params.SpinCount > kMaxSpinCount)
        throw EKorvalenError(QStringLiteral("Ongeldige instellingen voor de versleuteling."));
    InitGsf();

    THash hash(params.HashAlgorithm);
    const int hashSize = hash.Size();
    const int keyBytes = params.KeyBits / 8;
    // Independent random values: two salts, the package secret, the verifier input and an HMAC key
    // as long as the digest.
    const QByteArray keyDataSalt = RandomBytes(kSaltLength);
    const QByteArray passwordSalt = RandomBytes(kSaltLength);
    const QByteArray secret = RandomBytes(keyBytes);
    const QByteArray verifierInput = RandomBytes(kSaltLength);
    const QByteArray hmacKey = RandomBytes(hashSize);

    // The password part: verifier and the wrapped secret key.
    const QByteArray pwHash = IteratedPasswordHash(hash, passwordSalt, password, params.SpinCount);
    // With a 16-byte salt FitTo leaves it unchanged, so the salt itself is the IV.
    const QByteArray pwIv = FitTo(passwordSalt, kAesBlock);
    const QByteArray encVerifierInput =
        TAesCbc(DerivedKey(hash, pwHash, kBlockVerifierInput, keyBytes), true)
            .Run(pwIv, verifierInput);
    // The verifier value is the hash of the verifier input, zero-padded by Run: a 20-byte SHA-1
    // digest becomes 32 bytes.
    const QByteArray encVerifierValue =
        TAesCbc(DerivedKey(hash, pwHash, kBlockVerifierValue, keyBytes), true)
            .Run(pwIv, hash.Of(verifierInput));
    const QByteArray encKeyValue =
        TAesCbc(DerivedKey(hash, pwHash, kBlockKeyValue, keyBytes), true).Run(pwIv, secret);

    // The package plus the allocation table (4 bytes per 512-byte sector) and some room.
    QByteArray result;
    // Room for the package plus overhead, capped at the int limit: a 640000-byte package reserves
    // 650000 + 65536 = 715536 bytes.
    result.reserve(int(std::min<qint64>(std::numeric_limits<int>::max(),
                                        qint64(package.size()) * 65 / 64 + (1 << 16))));
    TGPtr<GsfOutput> sink = NewByteArrayOutput(result);
    // The compound file writer sits on the byte-array sink, so each write lands in result.
    TGPtr<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
    if (!root)
        TOleStream::WriteFailure();
    // The data-spaces storage is written first, before the two encryption streams.
    WriteDataSpaces(root.get());

    // The package, segment by segment, straight into the compound file; the HMAC runs over
    // the stream as written.
    QByteArray encHmacKey, encHmacValue;
    {
        // The scope closes the package stream before the descriptor stream is written; the HMAC
        // covers the header plus every ciphertext block.
        TOleStream stream(root.get(), kStreamPackage);
        THmac hmac(hash.Name(), hmacKey);
        unsigned char header[8];
        const quint64 size = quint64(package.size());
        // 8-byte little-endian plaintext length, read back by GetU64 on decryption.
        for (int i = 0; i < 8; ++i)
            header[i] = (size >> (8 * i)) & 0xff;
        stream.Write(header, 8);
        hmac.Add(header, 8);

        TAesCbc cipher(secret, true);
        const auto *src = reinterpret_cast<const unsigned char *>(package.constData());
        unsigned char buf[kSegmentLength];
        // Example: 5000 bytes give segment 0 with 4096 bytes and segment 1 with 904 padded to 912,
        // a stream of 8 + 4096 + 912 = 5016 bytes. An empty package writes only the header.
        for (quint32 index = 0; quint64(index) * kSegmentLength < size; ++index) {
            const quint64 offset = quint64(index) * kSegmentLength;
            const int n = int(std::min<quint64>(kSegmentLength, size - offset));
            const int padded = RoundUpToBlock(n);
            std::memcpy(buf, src + offset, size_t(n));
            std::memset(buf + n, 0, size_t(padded - n));
            // Encrypts in place, which Run allows, with the IV from the keyData salt and the
            // segment index.
            cipher.Run(DerivedIv(hash, keyDataSalt, SegmentBlockKey(index)), buf, padded, buf);
            stream.Write(buf, size_t(padded));
            hmac.Add(buf, size_t(padded));
        }
        stream.Close();

        // The same secret-key cipher wraps the HMAC key and the finished HMAC under the two
        // keyData-derived IVs, mirroring DecryptPackageStream.
        encHmacKey = cipher.Run(DerivedIv(hash, keyDataSalt, Bytes(kBlockHmacKey, 8)), hmacKey);
        encHmacValue =
            cipher.Run(DerivedIv(hash, keyDataSalt, Bytes(kBlockHmacValue, 8)), hmac.Result());
    }

    const auto b64 = [](const QByteArray &b) { return QString::fromLatin1(b.toBase64()); };
    // Integrity data is always written; keyData carries the package salt and encryptedKey carries
    // the password salt and spin count.
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n")
        + QStringLiteral("<encryption xmlns=\"") + QLatin1String(kNsEncryption)
        + QStringLiteral("\" xmlns:p=\"") + QLatin1String(kNsPassword)
        + QStringLiteral("\" xmlns:c=\"") + QLatin1String(kNsCertificate) + QStringLiteral("\">")
        + QStringLiteral("<keyData ") + KeyParamsXml(params, keyDataSalt, hashSize)
        + QStringLiteral("/><dataIntegrity encryptedHmacKey=\"") + b64(encHmacKey)
        + QStringLiteral("\" encryptedHmacValue=\"") + b64(encHmacValue)
        + QStringLiteral("\"/><keyEncryptors><keyEncryptor uri=\"") + QLatin1String(kNsPassword)
        + QStringLiteral("\"><p:encryptedKey spinCount=\"") + QString::number(params.SpinCount)
        + QStringLiteral("\" ") + KeyParamsXml(params, passwordSalt, hashSize)
        + QStringLiteral(" encryptedVerifierHashInput=\"") + b64(encVerifierInput)
        + QStringLiteral("\" encryptedVerifierHashValue=\"") + b64(encVerifierValue)
        + QStringLiteral("\" encryptedKeyValue=\"") + b64(encKeyValue)
        + QStringLiteral("\"/></keyEncryptor></keyEncryptors></encryption>");

    QByteArray info;
    // Gives the bytes 04 00 04 00 that ReadEncryptionInfo maps to version 4.4, followed by a
    // 4-byte field the reader skips.
    PutU32(info, 0x00040004); // version 4.4: agile
    PutU32(info, 0x40);       // reserved flags
    info += xml.toUtf8();
    WriteStream(root.get(), kStreamInfo, info);

    // Closing the root flushes the whole compound file through the sink; the size check then
    // confirms every byte reached result.
    if (!gsf_output_close(GSF_OUTPUT(root.get())))
        TOleStream::WriteFailure();
    root.reset();
    if (gsf_output_size(sink.get()) != result.size())
        TOleStream::WriteFailure();
    // The sink is released before result is returned, so no output still refers to it.
    sink.reset();
    return result;
}

QByteArray DecryptPackage(const QByteArray &file, const QString &password,
                          const QString &fileLabel)
{
    InitGsf();
    // Kept alive for the whole attempt, covering every libgsf call below.
    const TQuietGsf quiet;
    try {
        // f keeps the source and root alive while its streams are read; the steps must run in this
        // order because each uses the previous result.
        TOpenedFile f = OpenEncryptedFile(file);
        const TAgileInfo info = ReadEncryptionInfo(f.Info.get());
        const QByteArray secret = UnlockSecretKey(info, password);
        return DecryptPackageStream(f.Package.get(), info, secret);
    } catch (const TCryptoFault &fault) {
        // Only TCryptoFault is converted, with the file label; EKorvalenError from library
        // failures passes through unchanged.
        throw EKorvalenError(FaultMessage(fault, fileLabel));
    }
}

bool IsEncryptedPackage(const QByteArray &file)
{
    // True as soon as the compound file has both streams; EncryptionInfo is not read, so
    // unsupported or damaged descriptors still count as encrypted.
    InitGsf();
    const TQuietGsf quiet;
    try {
        OpenEncryptedFile(file);
        return true;
    } catch (const TCryptoFault &) {
        return false;
    }
}
