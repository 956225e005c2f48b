#!/usr/bin/env bash
# The display server's two measurements, each side by side in one run of Google Benchmark:
#   - a SendMessageW round trip to a window of another process through the server, against a
#     raw ping-pong over a Unix socket pair with packets of the same sizes;
#   - a full-screen composition after a one-row change, against a full composition and a plain
#     copy of one 800 x 480 frame.
#   - a flood: a program posting as fast as it can to another that handles its messages
#     normally, against the same flood between two threads of one process (headunit_flood_bench
#     prints its own table).
# Fails when the round trip reaches 3 x the ping-pong, a one-row update 1/5 of a full
# composition, or when the flood has the server drop a program.
# Usage: bench/headunit/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
round_trip="$build/bench/headunit/headunit_round_trip_bench"
composition="$build/bench/headunit/headunit_composition_bench"
flood="$build/bench/headunit/headunit_flood_bench"
for bench in "$round_trip" "$composition" "$flood"; do
    [ -x "$bench" ] || { echo "run.sh: build $bench first" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Repetitions of the two sides interleave at random, so that a change of the machine's load
# falls on both.
"$round_trip" --benchmark_repetitions=30 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/round_trip.json"
"$composition" --benchmark_repetitions=30 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/composition.json"

summary=0
python3 - "$work/round_trip.json" "$work/composition.json" <<'PY' || summary=1
import json, sys
def load(path):
    return {b["name"]: b for b in json.load(open(path))["benchmarks"]}
def median(runs, name, key):
    b = runs[f"{name}_median"]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
    return b[key] * scale
trips = load(sys.argv[1])
screens = load(sys.argv[2])
raw = median(trips, "RawSocketPingPong/real_time", "real_time")
send = median(trips, "SendMessageRoundTrip/real_time", "real_time")
copy = median(screens, "FullFrameCopy", "cpu_time")
full = median(screens, "FullComposition", "cpu_time")
row = median(screens, "OneRowComposition", "cpu_time")
print(f"raw socket ping-pong:                {raw:8.2f} us wall (medians of 30)")
print(f"SendMessageW to another process:     {send:8.2f} us wall = {send / raw:.2f} x the ping-pong")
print(f"copy of one 800x480 frame:           {copy:8.2f} us CPU")
print(f"full composition:                    {full:8.2f} us CPU  = {full / copy:.2f} x the copy")
print(f"composition after a one-row change:  {row:8.2f} us CPU  = {row / full:.3f} x a full composition")
failed = False
if send >= 3 * raw:
    print("FAIL: the round trip reaches 3 x the ping-pong", file=sys.stderr)
    failed = True
if row >= full / 5:
    print("FAIL: a one-row update reaches 1/5 of a full composition", file=sys.stderr)
    failed = True
sys.exit(1 if failed else 0)
PY

echo
"$flood" 5 2 || { echo "FAIL: the flood had the server drop a program, or a run failed" >&2; exit 1; }
exit "$summary"
