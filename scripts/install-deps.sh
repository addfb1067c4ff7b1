#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already there.
#
#   scripts/install-deps.sh          what the build and the tests need (CI)
#   scripts/install-deps.sh --fuzz   and besides what the fuzz targets need (clang with libFuzzer)
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # Qt 5 widgets, SVG, charts, network
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libqt5charts5-dev qttools5-dev-tools
  # Qt's own dialogs and messages in Dutch (qtbase_nl.qm)
  qttranslations5-l10n
  # GIS (gdal-bin: ogrinfo, for looking at written GIS files by hand)
  libqgis-dev qgis-providers libgdal-dev gdal-bin
  # the raw view of a shapefile: record headers, boxes and the .dbf's own texts
  libshp-dev
  # the GIS library's own dialogs (the rendering editor) in Dutch: qgis_nl.qm
  qgis-common
  # Arial's metrics for the map labels and legend images
  fonts-liberation2
  # databases
  libsqlcipher-dev libsqlite3-dev mdbtools-dev
  # workbooks, archives, crypto
  libxlsxwriter-dev libgsf-1-dev libssl-dev libzip-dev zlib1g-dev
  # .xls workbooks (formula results, error values, Excel 5/95 and older files, the 1904 date
  # system) converted to xlsx by ssconvert in a process of its own
  gnumeric
  # the read-back of every workbook written
  libexpat1-dev
  # the reference database's key derivation
  nettle-dev
  # secrets, PDF
  qtkeychain-qt5-dev libpoppler-qt5-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 python3-msoffcrypto-tool sqlite3 sqlcipher
  # an X server for looking at the windows by hand, with input and screenshots
  xvfb xauth xdotool x11-apps
)

# Only for the fuzz targets (scripts/fuzz.sh), which CI does not build.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=("${FUZZ_PACKAGES[@]}")
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${PACKAGES[@]}" >/dev/null
