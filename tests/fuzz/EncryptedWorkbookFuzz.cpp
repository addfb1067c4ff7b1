// Password-protected workbooks: recognising one, and decrypting it with the program's password
// (the seeds are encrypted with it) and with a wrong one.
#include "FuzzSupport.h"

#include "KorvalenError.h"
#include "OfficeCrypto.h"
#include "XlsxReader.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = FuzzSupport::Bytes(data, size);
    if (!IsEncryptedPackage(file))
        return 0;
    for (const QString &password : {QStringLiteral("418362"), QStringLiteral("fout")}) {
        try {
            const QByteArray package = DecryptPackage(file, password, QStringLiteral("fuzz.xlsx"));
            TXlsxReader::ReadBuffer(package);
        } catch (const EKorvalenError &) {
        }
    }
    return 0;
}
