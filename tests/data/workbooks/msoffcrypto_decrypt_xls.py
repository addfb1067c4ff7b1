#!/usr/bin/python3
"""Decrypts an encrypted .xls workbook with msoffcrypto-tool, an implementation independent of
the tests' own encryption (tests/support/BiffFixture.h).

    msoffcrypto_decrypt_xls.py ENCRYPTED OUTPUT  < password (UTF-8 on standard input)

Checks the password verifier and writes the workbook with its workbook stream decrypted.
Exit codes: 0 done, 2 msoffcrypto missing, 3 wrong password, 1 anything else.
"""
import sys

try:
    import msoffcrypto
    from msoffcrypto.exceptions import InvalidKeyError
except ImportError:
    print("python3-msoffcrypto-tool is not installed", file=sys.stderr)
    sys.exit(2)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    password = sys.stdin.buffer.read().decode("utf-8")
    with open(src, "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        if not office.is_encrypted():
            print("not encrypted", file=sys.stderr)
            return 1
        try:
            office.load_key(password=password)
        except InvalidKeyError:
            return 3
        with open(dst, "wb") as out:
            office.decrypt(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
