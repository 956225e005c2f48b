#!/usr/bin/env bash
# Runs every fuzz target's seed corpus through its plain-build runner (NAME_corpus_run) under
# valgrind: reads of uninitialised memory, which the fuzzers' sanitizers do not see, fail the run.
# Usage: scripts/valgrind_corpora.sh [SECONDS_EACH]   (default 30; each corpus takes seconds)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
scripts/setup.sh build
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target \
    $(sed -n 's/^headunit_add_fuzzer(NAME \([a-z_]*\)_fuzz .*/\1_corpus_run/p' fuzz/CMakeLists.txt)

# The targets make their device roots below TMPDIR; they go with it.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for runner in build/fuzz/*_corpus_run; do
    name="$(basename "$runner" _corpus_run)"
    [ -d "fuzz/corpus/$name" ] || continue
    mkdir -p "$work/$name"
    if TMPDIR="$work/$name" timeout "$seconds" valgrind -q --error-exitcode=1 --track-origins=yes \
            "$runner" "fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
        echo "valgrind: $name $(grep -o '[0-9]* inputs' "$work/$name.log" || true)"
    else
        echo "valgrind: $name FAILED" >&2
        tail -n 40 "$work/$name.log" >&2
        status=1
    fi
done
exit "$status"
