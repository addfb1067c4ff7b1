#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; see "Checked builds" in the README) and runs one of them.
#
#   scripts/fuzz.sh list                          the targets
#   scripts/fuzz.sh <target> [seconds] [options]  one target, 600 seconds unless told; options go
#                                                 to libFuzzer (e.g. -jobs=2)
#
# The corpus of a target lives in build-fuzz/corpus/<target> and is seeded, the first time, from
# the test fixtures and tests/fuzz/seeds/<target>; what a target finds lands in
# build-fuzz/findings/<target>/ (rerun a finding with: build-fuzz/fuzz/fuzz_<target> <file>).
set -euo pipefail
cd "$(dirname "$0")/.."

targets="batch_table delimited_import xlsx xls encrypted_workbook project_file version_xml proxy html_popup project_sheets welcome_svg avl zorv_json zorv_package"
if [ "${1:-}" = "" ] || [ "$1" = "list" ]; then
  echo "$targets" | tr ' ' '\n'
  exit 0
fi
target=$1
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
case " $targets " in *" $target "*) ;; *) echo "fuzz: unknown target '$target'" >&2; exit 2 ;; esac

B=build-fuzz
if [ ! -f "$B/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVALEN_FUZZ=ON -DKORVALEN_BUILD_TESTS=OFF -DKORVALEN_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$B" --parallel "${JOBS:-4}" --target "fuzz_$target"

# Seeds: files and folders whose files start the corpus.
case $target in
  batch_table)        seeds="data/demo/vegetatietabel_demo.csv data/demo/vegetatietabel_demo_extra.csv" ;;
  delimited_import)   seeds="data/demo/vegetatietabel_demo_extra.csv" ;;
  xlsx)               seeds="tests/data/bad-inputs data/demo/Groepen.xlsx tests/data/officecrypto/small.xlsx" ;;
  xls)                seeds="tests/data/bad-inputs" ;;
  encrypted_workbook) seeds="tests/data/officecrypto" ;;
  welcome_svg)        seeds="Korvalen.svg" ;;
  avl)                seeds="legenda" ;;
  zorv_package)       seeds="data/demo/kaart/demo_kartering.zip" ;;
  *)                  seeds="" ;;
esac
[ -d "tests/fuzz/seeds/$target" ] && seeds="$seeds tests/fuzz/seeds/$target"

corpus="$B/corpus/$target"
findings="$B/findings/$target"
mkdir -p "$corpus" "$findings"
if [ -z "$(ls -A "$corpus")" ]; then
  for s in $seeds; do
    if [ -d "$s" ]; then cp "$s"/* "$corpus"/ 2>/dev/null || true; else cp "$s" "$corpus"/; fi
  done
fi

exec "$B/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus"
