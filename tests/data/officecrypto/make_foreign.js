// Makes the foreign-*.xlsx workbooks here with an encryptor written independently of ours (the
// npm package officecrypto-tool 0.0.19, which has its own compound-file writer), so the tests
// show that we open what another implementation encrypts. foreign-N.plain holds what
// foreign-N.xlsx must decrypt to; foreign-small.xlsx holds small.xlsx.
//
// Regenerate from a scratch folder where `npm install officecrypto-tool@0.0.19` was run:
//   NODE_PATH=<scratch>/node_modules node make_foreign.js
'use strict';
const fs = require('fs');
const path = require('path');
const officeCrypto = require('officecrypto-tool');

const here = __dirname;

// Deterministic bytes, so a regenerated payload is the same file.
function payload(n) {
  const b = Buffer.alloc(n);
  let x = (0x9e3779b9 ^ n) >>> 0;
  for (let i = 0; i < n; i++) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    b[i] = x >>> 24;
  }
  return b;
}

// Sizes around the 4096-byte segments of the encrypted stream.
for (const n of [0, 1, 4095, 4096, 4097, 10000]) {
  const plain = payload(n);
  fs.writeFileSync(path.join(here, `foreign-${n}.plain`), plain);
  fs.writeFileSync(path.join(here, `foreign-${n}.xlsx`),
      officeCrypto.encrypt(plain, {password: '418362'}));
}

// A real workbook package under a password outside Latin-1 (a surrogate pair included).
const small = fs.readFileSync(path.join(here, 'small.xlsx'));
fs.writeFileSync(path.join(here, 'foreign-small.xlsx'),
    officeCrypto.encrypt(small, {password: 'Wächter-€-\u{1D11E}'}));
