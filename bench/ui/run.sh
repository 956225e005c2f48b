#!/usr/bin/env bash
# One full off-screen paint of the file list against a memcpy of one frame, side by side in one
# run of Google Benchmark; fails when the paint reaches 10 x the copy.
# Usage: bench/ui/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench="$build/bench/ui/ui_paint_bench"
[ -x "$bench" ] || { echo "run.sh: build $bench first" >&2; exit 2; }

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def median(name, key):
    b = runs[f"{name}_median"]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
    return b[key] * scale
copy = median("FrameMemcpy", "cpu_time")
paint = median("OffscreenListPaint", "cpu_time")
compose = median("ComposeScreen", "cpu_time")
print(f"memcpy of one 800x480 frame: {copy:.1f} us CPU (median of 10)")
print(f"off-screen list paint:       {paint:.1f} us CPU  = {paint / copy:.2f} x the copy")
print(f"paint + screen composition:  {compose:.1f} us CPU  = {compose / copy:.2f} x the copy")
if paint >= 10 * copy:
    print("FAIL: the paint reaches 10 x the copy", file=sys.stderr)
    sys.exit(1)
PY
