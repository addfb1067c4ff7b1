#!/usr/bin/env bash
# The main job on the demo data: installs what is needed, builds, and runs a batch run on a copy
# of the demo vegetation table in a fresh folder demo-output/, then lists what it wrote and shows
# the first plot values. Exits non-zero when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

program=build/bin/korvalen
out=demo-output
table="$out/vegetatietabel_demo.csv"

# A fresh folder each time: the outputs are written beside the table.
rm -rf "$out"
mkdir -p "$out"
cp data/demo/vegetatietabel_demo.csv "$table"

# The class bounds of the statistics are looked for in the program's own folder; with them the
# run writes the statistics of all six site factors (with class columns), without them of the
# first three.
cp data/demo/Groepen.xlsx "$(dirname "$program")/Groepen.xlsx"

# Landscape 2: the pH table of the higher sandy soils. No display is needed.
echo "== $program $table 2"
"$program" "$table" 2

echo
echo "== Files in $out/"
ls -l "$out"

plot_values="$out/vegetatietabel_demo_Indicatiewaarden.csv"
for f in "$plot_values" "$out/vegetatietabel_demo_Indicatorwaarden_Soorten.csv" \
         "$out/vegetatietabel_demo_Stats_pH - H2O.xlsx" \
         "$out/vegetatietabel_demo_Stats_Trofie - landelijk.xlsx" \
         "$out/vegetatietabel_demo_Stats_GVG - landelijk.xlsx"; do
  if [ ! -s "$f" ]; then
    echo "demo: expected output missing: $f" >&2
    exit 1
  fi
done

echo
echo "== First lines of $plot_values (TAB-separated)"
head -n 6 "$plot_values"
