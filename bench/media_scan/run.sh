#!/usr/bin/env bash
# Benchmarks the media folder scan of the video kind (18 search patterns) against plain directory
# reads of the same folders, side by side in one run:
#   flat: one folder of 10,000 files          baseline: ls -f of the folder
#   tree: 100 folders of 100 files, each one  baseline: ls -fR of the tree
#         opened and listed in turn
# Time comes from hyperfine: the median wall time of many runs and the mean CPU time (user + system),
# which a busy shared machine disturbs far less. Peak memory comes from /usr/bin/time (median of 5).
# Each figure is reported as a ratio to its baseline, and also against 18 plain reads of the same
# folders in one process (the directory reads that the 18 patterns stand for) and against the 18
# FindFirstFileW searches alone (what the platform layer adds: it stats every match).
# The run fails when a scan costs 1.5 x 18 plain reads (CPU time ratio 27 to ls -f) or more.
#
# Usage: bench/media_scan/run.sh [BUILD_DIR]   (default: build, the folder of the default preset)
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${1:-build}"
bench="$build/bench/media_scan/media_scan_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build first (cmake --preset default && cmake --build --preset default)" >&2
    exit 1
fi
bench="$(cd "$(dirname "$bench")" && pwd)/$(basename "$bench")"
scripts/setup.sh bench

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" fixture "$work" >/dev/null
export HEADUNIT_ROOT="$work"

# name, baseline command, 18-reads command, searches-only command, scan command
cases=(
    "flat|ls -f $work/USBDisk/Flat|$bench reads 18 $work/USBDisk/Flat|$bench finds '\\USBDisk\\Flat'|$bench scan video '\\USBDisk\\Flat'"
    "tree|ls -fR $work/USBDisk/Tree|$bench reads 18 $work/USBDisk/Tree|$bench finds '\\USBDisk\\Tree'|$bench tree video '\\USBDisk\\Tree'"
)

peak_kb() { # median peak resident set of 5 runs, in KiB
    local runs=()
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f '%M' -o "$work/peak" sh -c "exec $1" >/dev/null 2>&1
        runs+=("$(tail -n 1 "$work/peak")")
    done
    printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}

for entry in "${cases[@]}"; do
    IFS='|' read -r name baseline reads finds scan <<<"$entry"
    sh -c "$scan" >"$work/$name.out"
    echo "$name: $(cat "$work/$name.out")" >&2
    hyperfine -N --warmup 5 --min-runs 40 --export-json "$work/$name.json" \
        -n baseline "$baseline" -n reads18 "$reads" -n finds "$finds" -n scan "$scan" >/dev/null
    printf '%s %s %s\n' "$(peak_kb "$baseline")" "$(peak_kb "$reads")" "$(peak_kb "$scan")" \
        >"$work/$name.mem"
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
limit = 1.5 * 18
failed = False
rows = []
for name, base in (("flat", "ls -f"), ("tree", "ls -fR")):
    results = {r["command"]: r for r in json.load(open(f"{work}/{name}.json"))["results"]}
    wall = {k: r["median"] * 1000 for k, r in results.items()}
    cpu = {k: (r["user"] + r["system"]) * 1000 for k, r in results.items()}
    base_kb, reads_kb, scan_kb = (int(x) for x in open(f"{work}/{name}.mem").read().split())
    ratio_cpu = cpu["scan"] / cpu["baseline"]
    failed |= ratio_cpu >= limit
    rows.append(
        f"| {name} | {base}: {wall['baseline']:.1f} ms wall, {cpu['baseline']:.1f} ms CPU, {base_kb} KiB"
        f" | {wall['scan']:.1f} ms wall, {cpu['scan']:.1f} ms CPU"
        f" | {wall['scan'] / wall['baseline']:.1f} | {ratio_cpu:.1f}"
        f" | {cpu['reads18']:.1f} ms | {cpu['finds']:.1f} ms | {cpu['scan'] / cpu['reads18']:.2f}"
        f" | {cpu['scan'] / cpu['finds']:.2f}"
        f" | {scan_kb} KiB | {scan_kb / base_kb:.2f} |")
print("| case | baseline | scan | time ratio (wall) | time ratio (CPU) | 18 plain reads, CPU"
      " | 18 platform searches, CPU | scan / 18 reads (CPU) | scan / 18 searches (CPU)"
      " | scan peak | peak ratio |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
print("\n".join(rows))
print()
print(f"limit: scan / baseline CPU time under {limit:g} (1.5 x 18 plain reads): "
      f"{'FAILED' if failed else 'met'}")
sys.exit(1 if failed else 0)
PY
