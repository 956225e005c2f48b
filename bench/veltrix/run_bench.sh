#!/usr/bin/env bash
# Veltrix against ffprobe and mutagen-inspect on the same 20 MB .m4a with a cover, side by side in
# one run: wall time (hyperfine), peak memory (/usr/bin/time -v) and the bytes each reads from the
# file (strace). Veltrix should take under a tenth of ffprobe's time and under 4 MB of memory, and
# read the headers and the cover only, never the media data. The baseline `head -c 65536 FILE` is
# about the least a process can cost that reads a file's start: Veltrix should cost at most 1.5
# times as much CPU time, its start-up (loading) included.
# Usage: bench/veltrix/run_bench.sh [BUILD_DIR]   (default build; needs scripts/setup.sh bench)
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${1:-build}"
veltrix="$(realpath "$build/veltrix/veltrix")"
[ -x "$veltrix" ] || { echo "bench: build $veltrix first (cmake --build --preset default)" >&2; exit 1; }
for tool in hyperfine ffmpeg ffprobe mutagen-inspect strace /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench: $tool missing (scripts/setup.sh bench)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/Temp" "$root/Windows"
media="$root/bench.m4a"

# 20 MB of AAC (noise keeps the encoder at its full bit rate) and a 600x600 JPEG cover.
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=s=600x600 -frames:v 1 -q:v 3 "$work/cover.jpg"
ffmpeg -hide_banner -loglevel error -f lavfi -i "anoisesrc=r=48000:a=0.3" -ac 2 -t 660 \
    -c:a aac -b:a 512k -metadata title="Bench Title" -metadata artist="Bench Artist" \
    -metadata album="Bench Album" -metadata date=2024 "$media"
python=python3
"$python" -c 'import mutagen' 2>/dev/null || python=/usr/bin/python3
"$python" - "$media" "$work/cover.jpg" <<'PY'
import sys
from mutagen.mp4 import MP4, MP4Cover
f = MP4(sys.argv[1])
f["covr"] = [MP4Cover(open(sys.argv[2], "rb").read(), imageformat=MP4Cover.FORMAT_JPEG)]
f.save()
PY
size=$(stat -c %s "$media")
cover=$(stat -c %s "$work/cover.jpg")
echo "file: $((size / 1024)) KiB, cover $((cover / 1024)) KiB"

export HEADUNIT_ROOT="$root"
run_veltrix="'$veltrix' '\\bench.m4a'"
run_ffprobe="ffprobe -v error -show_entries format_tags '$media'"
run_mutagen="mutagen-inspect '$media'"
run_head="head -c 65536 '$media'"

# The outputs must be right before any time counts.
eval "$run_veltrix" >/dev/null
cmp "$root/Temp/test.jpg" "$work/cover.jpg"
iconv -f UTF-16LE -t UTF-8 "$root/Windows/m4a.ini" | grep -qx 'title=Bench Title'

hyperfine --warmup 3 --runs 30 -N --export-json "$work/times.json" \
    -n veltrix "$run_veltrix" -n ffprobe "$run_ffprobe" -n mutagen-inspect "$run_mutagen" \
    -n "head -c 65536" "$run_head" >"$work/hyperfine.txt"
cat "$work/hyperfine.txt"

peak_kib() { /usr/bin/time -v sh -c "$1 >/dev/null" 2>&1 | awk -F': ' '/Maximum resident/ {print $2}'; }
# Bytes returned by read calls on the media file itself.
bytes_read() {
    strace -f -qq -y -e trace=read,pread64 -o "$work/trace" sh -c "$1 >/dev/null"
    grep -F "bench.m4a>" "$work/trace" | awk -F'= ' '{ s += $NF } END { print s + 0 }'
}

"$python" - "$work/times.json" \
    "$(peak_kib "$run_veltrix")" "$(peak_kib "$run_ffprobe")" "$(peak_kib "$run_mutagen")" "$(peak_kib "$run_head")" \
    "$(bytes_read "$run_veltrix")" "$(bytes_read "$run_ffprobe")" "$(bytes_read "$run_mutagen")" "$(bytes_read "$run_head")" \
    "$size" <<'PY'
import json, sys
names = ["veltrix", "ffprobe", "mutagen-inspect", "head -c 65536"]
times = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
peaks = dict(zip(names, map(int, sys.argv[2:6])))
reads = dict(zip(names, map(int, sys.argv[6:10])))
size = int(sys.argv[10])
base = times["veltrix"]["mean"]
cpu = {name: r["user"] + r["system"] for name, r in times.items()}
print("\n| program | mean wall time | veltrix / program, wall | mean CPU time | veltrix / program, CPU | peak memory | bytes read from the file |")
print("|---|---|---|---|---|---|---|")
for name in names:
    mean = times[name]["mean"]
    print("| %s | %.2f ms ± %.2f | %.3f | %.2f ms | %.3f | %.1f MiB | %d (%.2f%% of %d) |" % (
        name, mean * 1000, times[name]["stddev"] * 1000, base / mean, cpu[name] * 1000,
        cpu["veltrix"] / cpu[name], peaks[name] / 1024, reads[name], 100.0 * reads[name] / size, size))
ok = base / times["ffprobe"]["mean"] < 0.1 and peaks["veltrix"] < 4096
print("\ngoal (under a tenth of ffprobe's time, under 4 MiB peak): %s" % ("met" if ok else "NOT met"))
start_up = cpu["veltrix"] / cpu["head -c 65536"]
print("goal (at most 1.5 x the CPU time of head -c 65536, now %.2f x): %s" % (
    start_up, "met" if start_up <= 1.5 else "NOT met"))
PY
