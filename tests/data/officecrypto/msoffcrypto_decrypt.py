#!/usr/bin/python3
"""Decrypts an encrypted workbook with msoffcrypto-tool, an implementation independent of ours.

    msoffcrypto_decrypt.py ENCRYPTED OUTPUT  < password (UTF-8 on standard input)

Checks the password verifier and the data-integrity HMAC, writes the package to OUTPUT and
prints one JSON line describing the file: its encryption parameters and its OLE streams.
Exit codes: 0 done, 2 msoffcrypto missing, 3 wrong password, 4 HMAC mismatch, 1 anything else.
The library's last step insists on a zip package, so a package that is no zip (the tests use
sizes down to 0 bytes) is decrypted with the library's own agile routines one by one; a zip
package also goes through the library's complete decrypt and must give the same bytes.

Two limits of msoffcrypto-tool 5.0 that the tests stay clear of: its password and HMAC checks
compare the whole padded block, so they reject every SHA-1 file (20-byte hash, 32-byte block);
the checks here compare the hash bytes only, built from the library's own routines, and must
agree with the library's checks wherever those work. And it uses the padded 32-byte block as
the key of an AES-192 file, so it cannot read AES-192 at all.
"""
import hmac
import io
import json
import sys
import zipfile

try:
    import msoffcrypto
    from msoffcrypto.format.ooxml import OOXMLFile
    from msoffcrypto.method.ecma376_agile import ECMA376Agile, _decrypt_aes_cbc, _get_hash_func
except ImportError:
    print("python3-msoffcrypto-tool is not installed", file=sys.stderr)
    sys.exit(2)

VERIFIER_INPUT_BLOCK = bytes([0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79])
VERIFIER_VALUE_BLOCK = bytes([0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E])
HMAC_KEY_BLOCK = bytes([0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6])
HMAC_VALUE_BLOCK = bytes([0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33])


def verifier_matches(password, info):
    """The password check of the format, built from the library's own agile routines."""
    salt, algorithm = info["passwordSalt"], info["passwordHashAlgorithm"]
    key_bits, spin = info["passwordKeyBits"], info["spinValue"]
    h = ECMA376Agile._derive_iterated_hash_from_password(password, salt, algorithm, spin).digest()
    key1 = ECMA376Agile._derive_encryption_key(h, VERIFIER_INPUT_BLOCK, algorithm, key_bits)
    key2 = ECMA376Agile._derive_encryption_key(h, VERIFIER_VALUE_BLOCK, algorithm, key_bits)
    hash_input = _decrypt_aes_cbc(info["encryptedVerifierHashInput"], key1, salt)
    expected = _get_hash_func(algorithm)(hash_input).digest()
    actual = _decrypt_aes_cbc(info["encryptedVerifierHashValue"], key2, salt)
    if len(expected) % 16 == 0:
        # where the library's own check works, it must agree
        library = ECMA376Agile.verify_password(
            password, salt, algorithm, info["encryptedVerifierHashInput"],
            info["encryptedVerifierHashValue"], spin, key_bits)
        if library != (actual[: len(expected)] == expected):
            raise RuntimeError("the library's password check disagrees")
    return actual[: len(expected)] == expected


def integrity_matches(secret_key, info, stream):
    """The data-integrity check of the format: HMAC over the whole EncryptedPackage stream."""
    salt, algorithm = info["keyDataSalt"], info["keyDataHashAlgorithm"]
    block_size = info["keyDataBlockSize"]
    hash_func = _get_hash_func(algorithm)
    size = hash_func().digest_size
    iv1 = hash_func(salt + HMAC_KEY_BLOCK).digest()[:block_size]
    iv2 = hash_func(salt + HMAC_VALUE_BLOCK).digest()[:block_size]
    hmac_key = _decrypt_aes_cbc(info["encryptedHmacKey"], secret_key, iv1)[:size]
    expected = _decrypt_aes_cbc(info["encryptedHmacValue"], secret_key, iv2)[:size]
    actual = hmac.new(hmac_key, stream.read(), hash_func).digest()
    stream.seek(0)
    ok = actual == expected
    if size % 16 == 0:
        library = ECMA376Agile.verify_integrity(
            secret_key, salt, algorithm, block_size, info["encryptedHmacKey"],
            info["encryptedHmacValue"], stream)
        if library != ok:
            raise RuntimeError("the library's integrity check disagrees")
    return ok


def main():
    src, dst = sys.argv[1], sys.argv[2]
    password = sys.stdin.buffer.read().decode("utf-8")
    with open(src, "rb") as f:
        office = OOXMLFile(f)
        if office.type != "agile":
            print("not agile encryption: %s" % office.type, file=sys.stderr)
            return 1
        info = office.info
        if not verifier_matches(password, info):
            return 3
        office.load_key(password=password)
        with office.file.openstream("EncryptedPackage") as stream:
            if not integrity_matches(office.secret_key, info, stream):
                return 4
            data = ECMA376Agile.decrypt(office.secret_key, info["keyDataSalt"],
                                        info["keyDataHashAlgorithm"], stream)
        streams = ["/".join(p) for p in office.file.listdir(streams=True, storages=False)]

        if zipfile.is_zipfile(io.BytesIO(data)):
            f.seek(0)
            whole = msoffcrypto.OfficeFile(f)
            whole.load_key(password=password)
            out = io.BytesIO()
            whole.decrypt(out, verify_integrity=True)
            if out.getvalue() != data:
                print("the library's complete decrypt gave other bytes", file=sys.stderr)
                return 1

    with open(dst, "wb") as out:
        out.write(data)
    print(json.dumps({
        "keyDataHash": info["keyDataHashAlgorithm"],
        "passwordHash": info["passwordHashAlgorithm"],
        "passwordKeyBits": info["passwordKeyBits"],
        "secretKeyBytes": len(office.secret_key),
        "spinCount": info["spinValue"],
        "streams": sorted(streams),
    }))
    return 0


if __name__ == "__main__":
    sys.exit(main())
