#!/usr/bin/env bash
# The file list on big sticks: each row of the goal table against its floor, side by side in one
# run (medians), and a failure when a goal is missed.
#
#   open \Wide (20,000 songs): scan, sort, marks, rows   / the platform's 13 searches of it    1.5 x
#   the same of \Full, with a Fail.lst of 65,536 records  / \Wide, without it                  1.2 x
#   next-folder walk, first to last of 5,000 folders      / the 13 searches of each, once        2 x
#   open the collection's root (500 artists)              / its 13 searches                    1.5 x
#   walk through the collection, album after album (5,000) / the 13 searches of each, once       2 x
#   tap to hand-off, 20,000 songs                         / one WriteFile of the 10.4 MB list    2 x
#   tap to hand-off, 1,000 songs (bench/filelist)         / one WriteFile of 520,000 bytes       2 x
#   Corvina's peak with \Wide listed (head unit)          / Corvina with an empty disk     +24 MiB
#
# Ratios are checked in wall time and in CPU time (user and system, all threads) alike.
#
# Usage: bench/big_stick/run.sh [BUILD_DIR] [DISKS_DIR]   (default: build, a temporary folder)
# The disks (bench/big_stick/make_disks.py) take a minute or two to make; a DISKS_DIR given is
# kept, and its disks are used again when the script that made them has not changed since.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
for program in bench/big_stick/big_stick_bench bench/big_stick/corvina_memory \
    bench/filelist/file_list_bench; do
    [ -x "$build/$program" ] || { echo "run.sh: build $build/$program first" >&2; exit 2; }
done

work="$(mktemp -d)"
disks="${2:-$work/disks}"
trap 'rm -rf "$work"' EXIT
mkdir -p "$disks"
stamp="$(sha256sum bench/big_stick/make_disks.py | cut -c1-16)"
for disk in wide wide-empty collection; do
    if [ "$(cat "$disks/$disk/.made-by" 2>/dev/null)" != "$stamp" ]; then
        echo "making the disk $disk in $disks ..."
        python3 bench/big_stick/make_disks.py "$disks" --only "$disk" >/dev/null
        echo "$stamp" >"$disks/$disk/.made-by"
    fi
done

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
aggregate=(--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
    --benchmark_format=json)
"$build/bench/big_stick/big_stick_bench" "$disks/wide" wide --benchmark_repetitions=9 \
    "${aggregate[@]}" >"$work/wide.json"
"$build/bench/big_stick/big_stick_bench" "$disks/wide-empty" walk --benchmark_repetitions=5 \
    "${aggregate[@]}" >"$work/walk.json"
"$build/bench/big_stick/big_stick_bench" "$disks/collection" collection \
    --benchmark_repetitions=3 "${aggregate[@]}" >"$work/collection.json"
"$build/bench/filelist/file_list_bench" --benchmark_filter='TapToHandOff|WritePlaylistOnce' \
    --benchmark_repetitions=20 "${aggregate[@]}" >"$work/filelist.json"
"$build/bench/big_stick/corvina_memory" "$disks/wide/USBDisk" 3 | tee "$work/memory.txt"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" <<'PY'
import json, re, sys
work = sys.argv[1]
runs = {}
for name in ("wide", "walk", "collection", "filelist"):
    for b in json.load(open(f"{work}/{name}.json"))["benchmarks"]:
        if b.get("error_occurred"):
            print(f"FAIL: {b['name']}: {b.get('error_message')}", file=sys.stderr)
            sys.exit(1)
        runs[b["name"]] = b

def median(name):
    b = next(v for k, v in runs.items()
             if k.startswith(name + "/") or k == name + "_median"
             if v.get("aggregate_name") == "median")
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale, b["cpu_time"] * scale

rows = [
    ("open the 20,000-song folder", "OpenWide", "its 13 platform searches", "SearchWide", 1.5),
    ("the same with a 65,536-record Fail.lst", "OpenFull", "the folder without it", "OpenWide", 1.2),
    ("walk from the first to the last of 5,000 folders", "Walk", "the searches of each folder once",
     "WalkSearches", 2.0),
    ("open the collection's root of 500 artists", "OpenCollection", "its 13 platform searches",
     "SearchCollection", 1.5),
    ("walk through the collection, album after album", "CollectionWalk",
     "the searches of each folder once", "CollectionSearches", 2.0),
    ("tap to hand-off, 20,000 songs", "TapWide", "one WriteFile of 10.4 MB", "WriteWide", 2.0),
    ("tap to hand-off, 1,000 songs", "TapToHandOff", "one WriteFile of 520,000 bytes",
     "WritePlaylistOnce", 2.0),
]
failed = False
print(f"{'work':50} {'wall ms':>10} {'CPU ms':>10}   {'floor':34} {'wall ms':>10} {'CPU ms':>10}"
      f"   {'wall x':>6} {'CPU x':>6}  goal")
for what, name, floor_what, floor, goal in rows:
    wall, cpu = median(name)
    floor_wall, floor_cpu = median(floor)
    ratio_wall, ratio_cpu = wall / floor_wall, cpu / floor_cpu
    met = ratio_wall <= goal and ratio_cpu <= goal
    failed = failed or not met
    print(f"{what:50} {wall:10.2f} {cpu:10.2f}   {floor_what:34} {floor_wall:10.2f} "
          f"{floor_cpu:10.2f}   {ratio_wall:6.2f} {ratio_cpu:6.2f}  <= {goal} {'met' if met else 'MISSED'}")
memory = open(f"{work}/memory.txt").read()
m = re.search(r"handed off (\d+) KiB, an empty disk (\d+) KiB", memory)
if not m:
    print("FAIL: no memory figures", file=sys.stderr)
    sys.exit(1)
wide_kib, empty_kib = int(m.group(1)), int(m.group(2))
grown = (wide_kib - empty_kib) / 1024
met = grown <= 24
failed = failed or not met
print(f"{'Corvina peak, 20,000-song folder listed':50} {wide_kib / 1024:10.1f} MiB  "
      f"{'Corvina with an empty disk':34} {empty_kib / 1024:10.1f} MiB  "
      f"+{grown:.1f} MiB  <= +24 MiB {'met' if met else 'MISSED'}")
if failed:
    print("FAIL: a goal was missed", file=sys.stderr)
sys.exit(1 if failed else 0)
PY
