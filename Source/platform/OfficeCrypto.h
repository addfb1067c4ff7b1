#pragma once
// Password protection of workbook packages: the agile encryption of office documents
// (an OLE2 compound file with the streams EncryptionInfo and EncryptedPackage), so that the
// common spreadsheet programs open our encrypted workbooks with their password and we open
// theirs. Bytes in, bytes out: this layer knows nothing about what the package holds.
//
// Failures throw EKorvalenError with a Dutch message: a wrong password, a file that is no
// encrypted workbook, a damaged file and an encryption we cannot read each have their own.

#include <QByteArray>
#include <QString>

// How a package is encrypted. The defaults are what current spreadsheet programs write and
// what the program uses; the other values exist so that files from older writers can be
// made in tests.
struct TAgileParams
{
    int KeyBits = 256;                          // AES key length: 128, 192 or 256
    QString HashAlgorithm = QStringLiteral("SHA512"); // SHA1, SHA256, SHA384 or SHA512
    int SpinCount = 100000;                     // password hash iterations, 0 .. 10,000,000
};

// Encrypts a package (the bytes of an .xlsx file) with the password: AES-256-CBC, SHA-512,
// 100,000 iterations, random salts and key, with the data-integrity HMAC.
QByteArray EncryptPackage(const QByteArray &package, const QString &password);
QByteArray EncryptPackage(const QByteArray &package, const QString &password,
                          const TAgileParams &params);

// Recovers the package from an agile-encrypted file (AES-128/192/256, CBC, SHA-1/256/384/512
// as the file declares). fileLabel names the file in error messages (a file name; may be
// empty). The data-integrity HMAC is checked when the file has one.
QByteArray DecryptPackage(const QByteArray &file, const QString &password,
                          const QString &fileLabel = QString());

// True for an OLE2 compound file that holds both EncryptionInfo and EncryptedPackage, the form
// of a password-protected workbook; false for a plain .xlsx (a zip) and for anything else.
bool IsEncryptedPackage(const QByteArray &file);
