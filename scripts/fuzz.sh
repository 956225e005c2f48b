#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time over a copy of its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS_EACH]   (default 60)
# A fuzzer named NAME_fuzz takes its seeds from fuzz/corpus/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
scripts/setup.sh build
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for fuzzer in build-fuzz/fuzz/*_fuzz; do
    [ -x "$fuzzer" ] || continue
    name="$(basename "$fuzzer" _fuzz)"
    mkdir -p "$work/$name"
    if [ -d "fuzz/corpus/$name" ]; then
        cp -r "fuzz/corpus/$name/." "$work/$name/"
    fi
    echo "fuzz: $name for ${seconds}s"
    if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$work/" "$work/$name" >"$work/$name.log" 2>&1; then
        echo "fuzz: $name FAILED" >&2
        tail -n 40 "$work/$name.log" >&2
        status=1
    else
        grep -E '^Done [0-9]+ runs' "$work/$name.log" || true
    fi
done
exit "$status"
