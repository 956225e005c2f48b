#!/usr/bin/env bash
# The file list's tap-to-hand-off against one WriteFile of the same playlist bytes, and its Refresh
# against a full off-screen paint of the window, side by side in one run of Google Benchmark with
# the repetitions interleaved. Fails when the tap reaches 2 x the write in median wall time (the
# latency a person waits) or in median CPU time (wall time alone hides the tap's own work on a busy
# machine), or the Refresh reaches 1.5 x the paint (median CPU time).
# Usage: bench/filelist/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench="$build/bench/filelist/file_list_bench"
[ -x "$bench" ] || { echo "run.sh: build $bench first" >&2; exit 2; }

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
for b in runs.values():
    if b.get("error_occurred"):
        print(f"FAIL: {b['name']}: {b.get('error_message')}", file=sys.stderr)
        sys.exit(1)
def median(name, key):
    b = runs[f"{name}_median"]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
    return b[key] * scale
tap_wall, tap_cpu = median("TapToHandOff", "real_time"), median("TapToHandOff", "cpu_time")
once_wall, once_cpu = median("WritePlaylistOnce", "real_time"), median("WritePlaylistOnce", "cpu_time")
refresh, paint = median("Refresh", "cpu_time"), median("FullPaint", "cpu_time")
refresh_wall, paint_wall = median("Refresh", "real_time"), median("FullPaint", "real_time")
print(f"one WriteFile of 520,000 bytes: {once_wall:8.1f} us wall {once_cpu:7.1f} us CPU (median of 20)")
print(f"tap to hand-off, 1,000 songs:   {tap_wall:8.1f} us wall {tap_cpu:7.1f} us CPU"
      f"  = {tap_wall / once_wall:.2f} x wall, {tap_cpu / once_cpu:.2f} x CPU")
print(f"full off-screen paint:          {paint_wall:8.1f} us wall {paint:7.1f} us CPU")
print(f"Refresh of the seven rows:      {refresh_wall:8.1f} us wall {refresh:7.1f} us CPU"
      f"  = {refresh_wall / paint_wall:.2f} x wall, {refresh / paint:.2f} x CPU")
failed = False
if tap_wall >= 2 * once_wall or tap_cpu >= 2 * once_cpu:
    print("FAIL: the tap reaches 2 x the write in wall or CPU time", file=sys.stderr)
    failed = True
if refresh >= 1.5 * paint:
    print("FAIL: the Refresh reaches 1.5 x the paint", file=sys.stderr)
    failed = True
sys.exit(1 if failed else 0)
PY
