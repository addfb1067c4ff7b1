// Password-protected workbooks: cross-checked in both directions against implementations
// written independently of ours (msoffcrypto-tool at run time; files made by another encryptor
// in tests/data/officecrypto), plus the errors a user meets: wrong password, a file that is no
// encrypted workbook, a damaged file.
#include "KorvalenError.h"
#include "OfficeCrypto.h"
#include "SettingsStore.h"
#include "WorkbookPassword.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <random>

namespace {

// The password used by most cases below.
const QString kPassword = QStringLiteral("418362");
// Outside Latin-1, with a character that needs a surrogate pair in UTF-16.
const QString kWidePassword = QStringLiteral("Wächter-€-") + QString::fromUcs4(U"\U0001D11E");

// Data is found relative to this source file through __FILE__, so it does not depend on the
// working directory but does need the source tree.
QString DataDir()
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(
        QStringLiteral("../data/officecrypto"));
}

// A missing file records a failure but returns empty bytes, so the test goes on and fails again at
// its own comparison.
QByteArray ReadData(const QString &name)
{
    QFile f(DataDir() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing test file " << f.fileName().toStdString();
    return f.readAll();
}

// The seed adds the size, so each size gets its own byte stream that is the same on every run:
// size 4097 with seed 7 seeds the generator with 4104.
QByteArray Payload(int size, unsigned seed = 7)
{
    std::mt19937 rng(seed + unsigned(size));
    QByteArray b(size, Qt::Uninitialized);
    // Each byte is the low 8 bits of one generator output.
    for (char &c : b)
        c = char(rng() & 0xff);
    return b;
}

// Returns the message of an EKorvalenError thrown by f, or the marker text when nothing is thrown.
// Other exception types pass through to gtest.
QString MessageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EKorvalenError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// ---- msoffcrypto-tool ----------------------------------------------------------------------

// A Python with the msoffcrypto module (Debian's python3-msoffcrypto-tool lives in the system
// Python, which need not be the first python3 on PATH), or empty.
QString MsoffcryptoPython()
{
    // The static local runs the probe once per process. The absolute path is tried before the one
    // on PATH. An interpreter counts if importing msoffcrypto exits normally with code 0 within 60
    // seconds.
    static const QString found = [] {
        for (const QString &exe : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(exe, {QStringLiteral("-c"), QStringLiteral("import msoffcrypto")});
            if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit
                && p.exitCode() == 0)
                return exe;
        }
        return QString();
    }();
    return found;
}

struct TForeignResult
{
    // Stays -1 when the tool is missing or the script does not finish. The exit code 3 checked at
    // the wrong-password test is the script's own.
    int ExitCode = -1;
    // Filled only when the script exits with 0 and its output file can be read.
    QByteArray Package;
    QJsonObject Info;
    QString Errors;
};

// Decrypts with msoffcrypto-tool, verifying the password and the HMAC on its side.
TForeignResult MsoffcryptoDecrypt(const QByteArray &encrypted, const QString &password)
{
    TForeignResult r;
    const QString python = MsoffcryptoPython();
    // A missing tool fails the test instead of skipping it, so the cross-check cannot silently
    // drop out.
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3-msoffcrypto-tool is not installed (scripts/install-deps.sh "
                         "installs it); the cross-check cannot run";
        return r;
    }
    // Holds the input and output files and is removed when the function returns, after the output
    // has been read.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.xlsx"));
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(encrypted) != encrypted.size())
        ADD_FAILURE() << "cannot write " << in.toStdString();
    f.close();

    QProcess p;
    p.start(python, {DataDir() + QStringLiteral("/msoffcrypto_decrypt.py"), in, out});
    // The password goes to the script on stdin as UTF-8 rather than on its command line. Closing
    // the write channel gives the script end of input.
    p.write(password.toUtf8());
    p.closeWriteChannel();
    // Up to two minutes, since the script runs the full key derivation on its own side.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "msoffcrypto_decrypt.py did not finish";
        return r;
    }
    r.ExitCode = p.exitCode();
    r.Errors = QString::fromUtf8(p.readAllStandardError());
    // The script's stdout is a JSON object describing the file; output that does not parse gives
    // an empty object.
    r.Info = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QFile o(out);
    if (r.ExitCode == 0 && o.open(QIODevice::ReadOnly))
        r.Package = o.readAll();
    return r;
}

// ---- (a) what we encrypt, msoffcrypto-tool decrypts -----------------------------------------

struct TPayloadCase
{
    const char *Name;
    // Bytes of generated package; -1 picks the real workbook package instead.
    int Size; // -1: the real workbook package small.xlsx
};

// Lets gtest print the case by its name in failure messages.
void PrintTo(const TPayloadCase &c, std::ostream *os)
{
    *os << c.Name;
}

class OfficeCryptoToMsoffcrypto : public ::testing::TestWithParam<TPayloadCase>
{
};

TEST_P(OfficeCryptoToMsoffcrypto, DecryptsToTheSameBytesAndSoDoWe)
{
    // A negative size loads the real workbook; any other size, 0 included, gives generated bytes.
    const QByteArray package =
        GetParam().Size < 0 ? ReadData(QStringLiteral("small.xlsx")) : Payload(GetParam().Size);
    const QByteArray file = EncryptPackage(package, kPassword);
    ASSERT_TRUE(IsEncryptedPackage(file));

    const TForeignResult r = MsoffcryptoDecrypt(file, kPassword);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    // Compared as a bool, and the message reports only the two sizes.
    EXPECT_TRUE(r.Package == package) << "msoffcrypto got " << r.Package.size() << " bytes of "
                                      << package.size();
    // Our own reader must give back the same bytes from the same file.
    EXPECT_TRUE(DecryptPackage(file, kPassword) == package);
}

// Sizes around the 4096-byte segments; 0 leaves the encrypted stream with its size field only.
INSTANTIATE_TEST_SUITE_P(OfficeCrypto, OfficeCryptoToMsoffcrypto,
                         ::testing::Values(TPayloadCase{"Empty", 0}, TPayloadCase{"OneByte", 1},
                                           TPayloadCase{"SegmentMinusOne", 4095},
                                           TPayloadCase{"OneSegment", 4096},
                                           TPayloadCase{"SegmentPlusOne", 4097},
                                           TPayloadCase{"ThreeSegments", 10000},
                                           TPayloadCase{"RealWorkbook", -1}),
                         [](const ::testing::TestParamInfo<TPayloadCase> &info) {
                             // Names each instance after its case, so results read as
                             // OfficeCryptoToMsoffcrypto/Empty and so on.
                             return std::string(info.param.Name);
                         });

TEST(OfficeCryptoFormat, WritesAes256Sha512WithTheDataSpacesThatStrictReadersWant)
{
    const QByteArray package = ReadData(QStringLiteral("small.xlsx"));
    const QByteArray file = EncryptPackage(package, kPassword);
    const TForeignResult r = MsoffcryptoDecrypt(file, kPassword);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors.toStdString();

    // These values are read from the file by the script, not taken from our own writer.
    EXPECT_EQ(r.Info.value(QStringLiteral("keyDataHash")).toString(), QStringLiteral("SHA512"));
    EXPECT_EQ(r.Info.value(QStringLiteral("passwordHash")).toString(), QStringLiteral("SHA512"));
    EXPECT_EQ(r.Info.value(QStringLiteral("passwordKeyBits")).toInt(), 256);
    EXPECT_EQ(r.Info.value(QStringLiteral("secretKeyBytes")).toInt(), 32);
    EXPECT_EQ(r.Info.value(QStringLiteral("spinCount")).toInt(), 100000);

    QStringList streams;
    for (const QJsonValue &v : r.Info.value(QStringLiteral("streams")).toArray())
        streams << v.toString();
    const QString ds = QStringLiteral("\x06" "DataSpaces/");
    // Exactly these six streams in this order; an extra or missing stream fails the comparison.
    EXPECT_EQ(streams, (QStringList{ds + QStringLiteral("DataSpaceInfo/StrongEncryptionDataSpace"),
                                    ds + QStringLiteral("DataSpaceMap"),
                                    ds + QStringLiteral("TransformInfo/StrongEncryptionTransform/"
                                                        "\x06" "Primary"),
                                    ds + QStringLiteral("Version"),
                                    QStringLiteral("EncryptedPackage"),
                                    QStringLiteral("EncryptionInfo")}));

    // Fresh salts and key every time: the same package never gives the same file.
    EXPECT_NE(EncryptPackage(package, kPassword), file);
}

// Older writers use shorter keys and other hashes; the file declares which. Our writer can make
// such files, msoffcrypto-tool confirms they are right, and our reader follows the declaration.
struct TParamsCase
{
    // Key length in bits, written into the file's descriptor.
    const char *Name;
    int KeyBits;
    // Hash name as the file declares it, compared with the script's report at 987.
    const char *Hash;
};

void PrintTo(const TParamsCase &c, std::ostream *os)
{
    *os << c.Name;
}

class OfficeCryptoParams : public ::testing::TestWithParam<TParamsCase>
{
};

TEST_P(OfficeCryptoParams, FollowsWhatTheFileDeclares)
{
    // Defaults for everything else; only the key length and the hash change per case.
    TAgileParams params;
    params.KeyBits = GetParam().KeyBits;
    params.HashAlgorithm = QString::fromLatin1(GetParam().Hash);
    const QByteArray package = Payload(5000);
    // The wide password tests how a password outside Latin-1, with a surrogate pair, is encoded
    // before hashing, on both sides.
    const QByteArray file = EncryptPackage(package, kWidePassword, params);

    const TForeignResult r = MsoffcryptoDecrypt(file, kWidePassword);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    // The script reports what the file declares, which must be what was asked for.
    EXPECT_EQ(r.Info.value(QStringLiteral("passwordKeyBits")).toInt(), params.KeyBits);
    EXPECT_EQ(r.Info.value(QStringLiteral("keyDataHash")).toString(), params.HashAlgorithm);
    EXPECT_TRUE(r.Package == package);
    EXPECT_TRUE(DecryptPackage(file, kWidePassword) == package);
}

// AES-128 with SHA-1 is what the first writers of this format used.
INSTANTIATE_TEST_SUITE_P(OfficeCrypto, OfficeCryptoParams,
                         ::testing::Values(TParamsCase{"Aes128Sha1", 128, "SHA1"},
                                           TParamsCase{"Aes256Sha256", 256, "SHA256"},
                                           TParamsCase{"Aes256Sha384", 256, "SHA384"},
                                           TParamsCase{"Aes128Sha512", 128, "SHA512"}),
                         [](const ::testing::TestParamInfo<TParamsCase> &info) {
                             return std::string(info.param.Name);
                         });

// Combinations msoffcrypto-tool 5.0 cannot read (see msoffcrypto_decrypt.py): a 192-bit key,
// whose wrapped form is padded to 32 bytes and must be cut back; a hash shorter than the key,
// whose derived keys are padded with 0x36 bytes. A round trip through our own code, with the
// wrong password refused.
class OfficeCryptoOwnVariants : public ::testing::TestWithParam<TParamsCase>
{
};

TEST_P(OfficeCryptoOwnVariants, RoundTripAndRefuseAWrongPassword)
{
    TAgileParams params;
    params.KeyBits = GetParam().KeyBits;
    params.HashAlgorithm = QString::fromLatin1(GetParam().Hash);
    // 4097 bytes need a second segment, so the round trip crosses a segment boundary.
    const QByteArray package = Payload(4097);
    const QByteArray file = EncryptPackage(package, kPassword, params);
    EXPECT_TRUE(DecryptPackage(file, kPassword) == package);
    // A password one digit off. Without a file name, the message leaves the name out.
    EXPECT_EQ(MessageOf([&] { DecryptPackage(file, QStringLiteral("418363")); }),
              QStringLiteral("Het wachtwoord van de werkmap is onjuist."));
}

INSTANTIATE_TEST_SUITE_P(OfficeCrypto, OfficeCryptoOwnVariants,
                         ::testing::Values(TParamsCase{"Aes256Sha1", 256, "SHA1"},
                                           TParamsCase{"Aes192Sha256", 192, "SHA256"},
                                           TParamsCase{"Aes192Sha1", 192, "SHA1"}),
                         [](const ::testing::TestParamInfo<TParamsCase> &info) {
                             return std::string(info.param.Name);
                         });

// ---- (b) what another encryptor wrote, we decrypt -------------------------------------------

class OfficeCryptoFromForeign : public ::testing::TestWithParam<int>
{
};

TEST_P(OfficeCryptoFromForeign, DecryptsToTheSameBytes)
{
    // "foreign-N" names both the encrypted file and its plain package, where N is the plain size.
    const QString base = QStringLiteral("foreign-%1").arg(GetParam());
    const QByteArray file = ReadData(base + QStringLiteral(".xlsx"));
    const QByteArray plain = ReadData(base + QStringLiteral(".plain"));
    // Guards against a mismatched data file before comparing contents.
    ASSERT_EQ(plain.size(), GetParam());
    EXPECT_TRUE(IsEncryptedPackage(file));
    // The third argument is the file name used in error messages.
    EXPECT_TRUE(DecryptPackage(file, kPassword, base) == plain);
}

INSTANTIATE_TEST_SUITE_P(OfficeCrypto, OfficeCryptoFromForeign,
                         ::testing::Values(0, 1, 4095, 4096, 4097, 10000),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Bytes" + std::to_string(info.param);
                         });

TEST(OfficeCryptoFromForeignWorkbook, WidePasswordOpensItAndTheDigitsDoNot)
{
    // This file was encrypted with the wide password, so the digits must be refused with a message
    // naming the file.
    const QByteArray file = ReadData(QStringLiteral("foreign-small.xlsx"));
    EXPECT_TRUE(DecryptPackage(file, kWidePassword) == ReadData(QStringLiteral("small.xlsx")));
    EXPECT_EQ(MessageOf([&] { DecryptPackage(file, kPassword, QStringLiteral("klein.xlsx")); }),
              QStringLiteral("Het wachtwoord van de werkmap 'klein.xlsx' is onjuist."));
}

// ---- (c) wrong password, (d) not encrypted, damaged, unsupported ----------------------------

// One small encrypted file, made once: most cases below tamper with a copy.
const QByteArray &SampleFile()
{
    // The static local encrypts once per process with the default spin count. The tamper cases
    // copy it and never change it.
    static const QByteArray file = EncryptPackage(Payload(10000), kPassword);
    return file;
}

TEST(OfficeCryptoErrors, WrongPasswordSaysSoAndNamesTheFile)
{
    EXPECT_EQ(MessageOf([] { DecryptPackage(SampleFile(), QStringLiteral("418363"),
                                            QStringLiteral("Project A.xlsx")); }),
              QStringLiteral("Het wachtwoord van de werkmap 'Project A.xlsx' is onjuist."));
    // An empty password is treated as a wrong one, and with no name the message leaves the file
    // out.
    EXPECT_EQ(MessageOf([] { DecryptPackage(SampleFile(), QString()); }),
              QStringLiteral("Het wachtwoord van de werkmap is onjuist."));
    // msoffcrypto-tool agrees that the password is wrong, not that the file is damaged.
    EXPECT_EQ(MsoffcryptoDecrypt(SampleFile(), QStringLiteral("418363")).ExitCode, 3);
}

TEST(OfficeCryptoErrors, PlainWorkbookAndNonsenseAreNoEncryptedWorkbook)
{
    const QString expected = QStringLiteral("Het bestand 'p.xlsx' is geen versleutelde werkmap.");
    // Five inputs, from a plain workbook and empty input to filler bytes and the first 511 bytes
    // of an encrypted file. Each must be reported as not an encrypted workbook rather than as
    // damaged.
    for (const QByteArray &input :
         {ReadData(QStringLiteral("small.xlsx")), QByteArray(), QByteArray("PK\x03\x04"),
          QByteArray(4096, 'x'), SampleFile().left(511)}) {
        EXPECT_EQ(MessageOf([&] { DecryptPackage(input, kPassword, QStringLiteral("p.xlsx")); }),
                  expected)
            << input.size() << " bytes";
    }
}

// Replaces the first occurrence of `from` (which must be there) by `to` of the same length.
QByteArray Patched(QByteArray file, const QByteArray &from, const QByteArray &to)
{
    // Without a match the failure is recorded and the file comes back unchanged. The tamper test's
    // ASSERT_NE at 1139 then stops that case as well.
    const int at = file.indexOf(from);
    EXPECT_GE(at, 0) << "pattern not found";
    // Overwrites to.size() bytes, so the file's length never changes. When to is shorter than
    // from, only the start of the match is overwritten, as in the StandardEncryptionVersion case.
    if (at >= 0)
        file.replace(at, to.size(), to);
    return file;
}

// Each byte followed by a zero byte, so "EncryptionInfo" can be found the way the stream name is
// stored in the file.
QByteArray Utf16(const char *latin1)
{
    QByteArray b;
    for (const char *p = latin1; *p; ++p) {
        b.append(*p);
        b.append('\0');
    }
    return b;
}

// Least significant byte first: 10000 = 0x2710 gives 10 27 00 00 00 00 00 00.
QByteArray Le64(quint64 v)
{
    QByteArray b;
    for (int i = 0; i < 8; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
    return b;
}

struct TTamperCase
{
    const char *Name;
    std::function<QByteArray(const QByteArray &)> Tamper;
    const char *Expected;
};

void PrintTo(const TTamperCase &c, std::ostream *os)
{
    *os << c.Name;
}

class OfficeCryptoTampered : public ::testing::TestWithParam<TTamperCase>
{
};

TEST_P(OfficeCryptoTampered, GivesItsOwnClearMessage)
{
    // Guards that the tamper really changed the file, so an unchanged copy cannot pass as refused.
    const QByteArray file = GetParam().Tamper(SampleFile());
    ASSERT_NE(file, SampleFile());
    EXPECT_EQ(MessageOf([&] { DecryptPackage(file, kPassword, QStringLiteral("w.xlsx")); }),
              QString::fromUtf8(GetParam().Expected));
}

// The encrypted stream starts with the package size (10000) as 8 little-endian bytes.
const QByteArray kSizeField = Le64(10000);

INSTANTIATE_TEST_SUITE_P(
    OfficeCrypto, OfficeCryptoTampered,
    ::testing::Values(
        TTamperCase{"OneCipherByteChanged",
                    [](QByteArray f) {
                        // Eight bytes past the start of the size field is the first cipher byte.
                        // Another 5000 lands inside the second 4096-byte segment, away from the
                        // first block.
                        const int at = f.indexOf(kSizeField) + 8 + 5000;
                        // Flips the lowest bit of a single byte; the content check code must catch
                        // even that.
                        f[at] = char(f[at] ^ 0x01);
                        return f;
                    },
                    "De versleutelde werkmap 'w.xlsx' is beschadigd (de controlecode van de "
                    "inhoud klopt niet)."},
        TTamperCase{"SizeFieldSmaller",
                    [](const QByteArray &f) { return Patched(f, kSizeField, Le64(9999)); },
                    "De versleutelde werkmap 'w.xlsx' is beschadigd (de controlecode van de "
                    "inhoud klopt niet)."},
        TTamperCase{"SizeFieldBeyondTheStream",
                    [](const QByteArray &f) {
                        // A size far beyond the bytes present must be reported as truncated,
                        // before any content check.
                        return Patched(f, kSizeField, Le64(0x7fffffffffffULL));
                    },
                    "De versleutelde werkmap 'w.xlsx' is beschadigd (de versleutelde inhoud "
                    "is ingekort)."},
        TTamperCase{"NoEncryptionInfoStream",
                    [](const QByteArray &f) {
                        // With one letter of the stream name changed, no EncryptionInfo stream is
                        // left, so the file counts as no encrypted workbook at all.
                        return Patched(f, Utf16("EncryptionInfo"), Utf16("EncryptionInfX"));
                    },
                    "Het bestand 'w.xlsx' is geen versleutelde werkmap."},
        TTamperCase{"StandardEncryptionVersion",
                    [](const QByteArray &f) {
                        // Overwrites the first four of the thirteen matched bytes just before the
                        // XML descriptor; the case expects the standard-encryption message.
                        return Patched(f, QByteArray("\x04\x00\x04\x00\x40\x00\x00\x00<?xml", 13),
                                       QByteArray("\x04\x00\x02\x00", 4));
                    },
                    "De werkmap 'w.xlsx' is versleuteld op een manier die niet wordt "
                    "ondersteund (standaardversleuteling)."},
        TTamperCase{"CipherChainingCfb",
                    [](const QByteArray &f) {
                        // Same length, so the XML stays well-formed and only the chaining mode is
                        // refused.
                        return Patched(f, "cipherChaining=\"ChainingModeCBC\"",
                                       "cipherChaining=\"ChainingModeCFB\"");
                    },
                    "De werkmap 'w.xlsx' is versleuteld op een manier die niet wordt "
                    "ondersteund (ketening ChainingModeCFB)."},
        TTamperCase{"SpinCountMangled",
                    [](const QByteArray &f) {
                        // A spin count that is not a number makes the descriptor unreadable.
                        return Patched(f, "spinCount=\"100000\"", "spinCount=\"1x0000\"");
                    },
                    "De versleutelde werkmap 'w.xlsx' is beschadigd (de versleutelingsgegevens "
                    "zijn onleesbaar)."},
        TTamperCase{"SaltSizeDisagreesWithSalt",
                    [](const QByteArray &f) {
                        // A declared salt size that differs from the salt's real length is
                        // refused, not ignored.
                        return Patched(f, "saltSize=\"16\"", "saltSize=\"61\"");
                    },
                    "De versleutelde werkmap 'w.xlsx' is beschadigd (de versleutelingsgegevens "
                    "zijn onleesbaar)."},
        // Damage that would hide the integrity element must not switch the HMAC check off.
        TTamperCase{"IntegrityElementRenamed",
                    [](const QByteArray &f) {
                        // The reader then finds no integrity element; the case requires an error
                        // rather than decryption without the content check.
                        return Patched(f, "<dataIntegrity ", "<daXaIntegrity ");
                    },
                    "De versleutelde werkmap 'w.xlsx' is beschadigd (de versleutelingsgegevens "
                    "zijn onleesbaar)."},
        TTamperCase{"IntegrityElementTurnedIntoText",
                    [](const QByteArray &f) {
                        // Turns the element's opening tag into text, which must fail in the same
                        // way.
                        return Patched(f, "<dataIntegrity ", "GdataIntegrity ");
                    },
                    "De versleutelde werkmap 'w.xlsx' is beschadigd (de versleutelingsgegevens "
                    "zijn onleesbaar)."},
        TTamperCase{"XmlCut",
                    [](const QByteArray &f) {
                        // A broken closing tag leaves the XML not well-formed.
                        return Patched(f, "</encryption>", "</encryptio ");
                    },
                    "De versleutelde werkmap 'w.xlsx' is beschadigd (de versleutelingsgegevens "
                    "zijn onleesbaar)."}),
    [](const ::testing::TestParamInfo<TTamperCase> &info) { return std::string(info.param.Name); });

TEST(OfficeCryptoErrors, TruncatedFilesFailCleanly)
{
    const QByteArray &file = SampleFile();
    // Lengths from empty up to one byte short. Each must give one of the two messages below, never
    // a crash or some other error.
    for (int length : {0, 7, 8, 511, 512, 1024, 4096, file.size() / 2, file.size() - 512,
                       file.size() - 1}) {
        const QString message =
            MessageOf([&] { DecryptPackage(file.left(length), kPassword, QStringLiteral("t")); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("De versleutelde werkmap 't' is beschadigd"))
                    || message == QStringLiteral("Het bestand 't' is geen versleutelde werkmap."))
            << length << ": " << message.toStdString();
    }
}

// Random damage anywhere in a small file (container, descriptor, data alike): the result is
// either the original package or an EKorvalenError, never other bytes and never a crash.
TEST(OfficeCryptoErrors, RandomDamageNeverGivesOtherBytes)
{
    // A spin count of 1 keeps 5000 decryptions fast.
    TAgileParams quick;
    quick.SpinCount = 1; // many decryptions; the iteration count is not what is tested here
    const QByteArray package = Payload(1000);
    const QByteArray file = EncryptPackage(package, kPassword, quick);
    // A fixed seed makes every round's damage the same on each run, so a failing round can be
    // reproduced by its number.
    std::mt19937 rng(20240601);
    int opened = 0, refused = 0;
    for (int round = 0; round < 5000; ++round) {
        QByteArray damaged = file;
        // One to four random bytes are overwritten. A new byte may equal the old one, so some
        // rounds leave the file intact, and those must open.
        const int changes = 1 + int(rng() % 4);
        for (int i = 0; i < changes; ++i)
            damaged[int(rng() % unsigned(damaged.size()))] = char(rng() & 0xff);
        // Every fifth round is also cut to a random length below the full size.
        if (round % 5 == 0)
            damaged.truncate(int(rng() % unsigned(damaged.size())));
        try {
            const QByteArray result = DecryptPackage(damaged, kPassword);
            // The first round that decrypts to other bytes stops the test.
            ASSERT_TRUE(result == package) << "round " << round << " gave other bytes";
            ++opened;
        } catch (const EKorvalenError &) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    // Every round either opened or was refused. Any other exception would leave the test, so
    // reaching this line shows there was none.
    EXPECT_EQ(opened + refused, 5000);
}

TEST(OfficeCryptoErrors, EncryptRefusesAnEmptyPassword)
{
    // Encrypting with an empty password is refused with its own message, not with a wrong-password
    // one.
    EXPECT_EQ(MessageOf([] { EncryptPackage(Payload(10), QString()); }),
              QStringLiteral("Een werkmap kan niet met een leeg wachtwoord worden versleuteld."));
}

// ---- (e) recognising an encrypted workbook --------------------------------------------------

TEST(OfficeCryptoDetect, OnlyTheCompoundFileWithBothStreamsCounts)
{
    EXPECT_TRUE(IsEncryptedPackage(SampleFile()));
    EXPECT_TRUE(IsEncryptedPackage(ReadData(QStringLiteral("foreign-small.xlsx"))));

    EXPECT_FALSE(IsEncryptedPackage(ReadData(QStringLiteral("small.xlsx"))));
    EXPECT_FALSE(IsEncryptedPackage(QByteArray()));
    // The eight header bytes alone, the same bytes over random data and a file without its
    // EncryptionInfo stream must all be rejected.
    EXPECT_FALSE(IsEncryptedPackage(QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)));
    EXPECT_FALSE(IsEncryptedPackage(Payload(20000)));
    QByteArray oleGarbage = Payload(20000);
    oleGarbage.replace(0, 8, QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8));
    EXPECT_FALSE(IsEncryptedPackage(oleGarbage));
    EXPECT_FALSE(
        IsEncryptedPackage(Patched(SampleFile(), Utf16("EncryptionInfo"), Utf16("EncryptionInfX"))));
}

// ---- the workbook password setting ----------------------------------------------------------

TEST(OfficeCryptoWorkbookPassword, BuiltInUnlessTheSettingGivesOne)
{
    const QString key = QStringLiteral("Algemeen/WerkmapWachtwoord");
    // Removed first so a value from an earlier run cannot affect the result, and removed again at
    // the end.
    OpenSettings()->remove(key);
    EXPECT_EQ(WorkbookPassword(), QStringLiteral("418362"));
    // An empty value counts as no setting and gives the built-in password.
    OpenSettings()->setValue(key, QString());
    EXPECT_EQ(WorkbookPassword(), QStringLiteral("418362"));
    OpenSettings()->setValue(key, QStringLiteral("705219"));
    EXPECT_EQ(WorkbookPassword(), QStringLiteral("705219"));
    OpenSettings()->remove(key);
}

} // namespace
