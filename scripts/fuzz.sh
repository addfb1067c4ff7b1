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

targets="batch_table delimited_import xlsx xls encrypted_workbook project_file version_xml proxy html_popup project_sheets welcome_svg avl zorv_json zorv_package access_database access_answer shapefile qvx_map"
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
extra=""
# The answers the Access reader gives on the real databases seed the program's side of it.
[ "$target" = access_answer ] && extra=korvalen_access_reader
cmake --build "$B" --parallel "${JOBS:-4}" --target "fuzz_$target" $extra

# A shapefile set as one input (tests/fuzz/ShapefileSet.h): per file, .shp .shx .dbf .prj .cpg,
# a 4-byte little-endian length and its bytes.
le32() {
  local n=$1
  printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $(((n >> 8) & 255)))"
  printf "\\x$(printf %02x $(((n >> 16) & 255)))\\x$(printf %02x $(((n >> 24) & 255)))"
}
pack_shapefile() { # <base without .shp> <out>
  local ext size
  for ext in shp shx dbf prj cpg; do
    if [ -f "$1.$ext" ]; then
      size=$(stat -c %s "$1.$ext")
      le32 "$size"
      cat "$1.$ext"
    else
      printf '\x00\x00\x00\x00'
    fi
  done >"$2"
}

# Seeds: files and folders whose files start the corpus.
case $target in
  batch_table)        seeds="data/demo/vegetatietabel_demo.csv data/demo/vegetatietabel_demo_extra.csv" ;;
  delimited_import)   seeds="data/demo/vegetatietabel_demo_extra.csv" ;;
  xlsx)               seeds="tests/data/bad-inputs data/demo/Groepen.xlsx tests/data/officecrypto/small.xlsx" ;;
  xls)                seeds="tests/data/bad-inputs tests/data/workbooks" ;;
  encrypted_workbook) seeds="tests/data/officecrypto" ;;
  welcome_svg)        seeds="Korvalen.svg" ;;
  avl)                seeds="legenda" ;;
  zorv_package)       seeds="data/demo/kaart/demo_kartering.zip" ;;
  access_database)    seeds="tests/data/terhorst/61_Terhorst.mdb tests/data/node-adodb/node-adodb.mdb" ;;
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
  case $target in
    shapefile|qvx_map)
      pack_shapefile tests/data/terhorst/vlakken "$corpus/terhorst.set"
      pack_shapefile data/demo/kaart/demo_vlakken "$corpus/demo.set" ;;
    access_answer)
      for db in tests/data/terhorst/61_Terhorst.mdb tests/data/node-adodb/node-adodb.mdb; do
        name=$(basename "$db" .mdb)
        "$B/bin/korvalen_access_reader" 1024 60 "$db" >"$corpus/$name-tabellen" 2>/dev/null || true
        for table in Element VegetatieType Users; do
          "$B/bin/korvalen_access_reader" 1024 60 "$db" "$(printf %s "$table" | od -An -tx1 | tr -d ' \n')" \
            >"$corpus/$name-$table" 2>/dev/null || true
        done
      done ;;
  esac
fi

exec "$B/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus"
