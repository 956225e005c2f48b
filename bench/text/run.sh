#!/usr/bin/env bash
# The text of one list row with a warm glyph cache and with none, against copying the row's name
# field, side by side in one run of Google Benchmark.
# Usage: bench/text/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench="$build/bench/text/text_bench"
[ -x "$bench" ] || { echo "run.sh: build $bench first" >&2; exit 2; }

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def median(name):
    b = runs[f"{name}_median"]
    return b["cpu_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
copy = median("FieldCopy")
warm = median("NameWarmCache")
cold = median("NameColdCache")
print(f"copy of the 290x28 name field:   {copy:.2f} us CPU (median of 10)")
print(f"name, glyph cache warm:          {warm:.2f} us CPU  = {warm / copy:.1f} x the copy")
print(f"name, font and glyphs made anew: {cold:.2f} us CPU  = {cold / copy:.1f} x the copy, {cold / warm:.0f} x warm")
PY
