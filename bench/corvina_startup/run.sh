#!/usr/bin/env bash
# Corvina's start to its first composed frame on a headless head unit with a 1,000-file disk, less
# its fixed pauses (the disk probe's 500 + 300 ms and the fail-list purge's 500 ms), against the
# photo viewer's stand-in started the same way; wall and CPU time. Fails when Corvina takes more
# than 50 ms beyond its pauses.
# Usage: bench/corvina_startup/run.sh [BUILD_DIR] [RUNS]   (default: build, 15)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench="$build/bench/corvina_startup/corvina_startup_bench"
[ -x "$bench" ] || { echo "run.sh: build $bench first" >&2; exit 2; }
exec "$bench" "${2:-15}"
