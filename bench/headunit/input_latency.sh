#!/usr/bin/env bash
# Input to screen on a headless head unit, with the audio player's stand-in playing behind: a key of
# the head unit (9 and 8 in turn) and a tap on a list row to the first composed screen that shows
# the moved highlight, for a bare list of six rows (the baseline: the head unit's own road) and for
# Corvina, side by side in one run. Prints the median and the 99th percentile of each, and fails
# when Corvina's 99th percentile beyond the fixed pauses (a tap's 100 ms press) reaches one 60 Hz
# frame, or an input is lost.
# Usage: bench/headunit/input_latency.sh [BUILD_DIR] [EVENTS]   (defaults: build, 200)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
events="${2:-200}"
bench="$build/bench/headunit/headunit_input_latency_bench"
window="$build/bench/headunit/headunit_highlight_window"
for program in "$bench" "$window"; do
    [ -x "$program" ] || { echo "input_latency.sh: build $program first" >&2; exit 2; }
done
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" "$window" "$events"
