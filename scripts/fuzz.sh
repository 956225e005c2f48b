#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time over a copy of its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS_EACH [NAME=SECONDS ...]]   (default 60 each)
#   e.g. scripts/fuzz.sh 30 veltrix=60: every target 30 s, veltrix_fuzz 60 s.
# A fuzzer named NAME_fuzz takes its seeds from fuzz/corpus/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
declare -A own_seconds=()
for setting in "$@"; do
    if [[ ! "$setting" =~ ^([a-z_]+)=([0-9]+)$ ]]; then
        echo "fuzz: expected NAME=SECONDS, got '$setting'" >&2
        exit 2
    fi
    own_seconds["${BASH_REMATCH[1]}"]="${BASH_REMATCH[2]}"
done
scripts/setup.sh build
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for fuzzer in build-fuzz/fuzz/*_fuzz; do
    [ -x "$fuzzer" ] || continue
    name="$(basename "$fuzzer" _fuzz)"
    run_seconds="${own_seconds[$name]:-$seconds}"
    mkdir -p "$work/$name"
    if [ -d "fuzz/corpus/$name" ]; then
        cp -r "fuzz/corpus/$name/." "$work/$name/"
    fi
    echo "fuzz: $name for ${run_seconds}s"
    if ! "$fuzzer" -max_total_time="$run_seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$work/" "$work/$name" >"$work/$name.log" 2>&1; then
        echo "fuzz: $name FAILED" >&2
        tail -n 40 "$work/$name.log" >&2
        status=1
    else
        grep -E '^Done [0-9]+ runs' "$work/$name.log" || true
    fi
done
exit "$status"
