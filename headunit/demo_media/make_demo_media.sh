#!/usr/bin/env bash
# Makes the demo disk's media in disk/: albums of short silent .m4a files with tags and covers
# written by mutagen, a file the players cannot play, small videos and photos made by ffmpeg. The
# outputs are committed and built into the headunit program (headunit/CMakeLists.txt); run this
# only to remake them. Needs ffmpeg and python3-mutagen (scripts/setup.sh bench installs both).
#
# make_demo_media.sh --image FILE makes a FAT32 image FILE of the committed disk/ instead (with
# dosfstools and mtools, which scripts/setup.sh installs), for headunit serve --disk-image FILE and
# scripts/run.sh --disk-image FILE: the demo disk as a stick, with FAT's names and order.
set -euo pipefail

if [ "${1:-}" = "--image" ]; then
    [ $# -eq 2 ] || { echo "usage: $0 --image FILE" >&2; exit 2; }
    image="$(realpath -m "$2")"
    [ -e "$image" ] && { echo "$image exists: choose a new file" >&2; exit 1; }
    cd "$(dirname "$0")"
    # 64 MiB: FAT32 needs 65,525 clusters; the file is sparse, the media take a few hundred KiB.
    mkfs.fat -C -F 32 -n DEMO "$image" 65536 >/dev/null
    # mtools: no drive table to match, UTF-8 names, and another short name where one clashes.
    MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8 mcopy -s -D oA -i "$image" disk/* ::/
    fsck.fat -n "$image" >/dev/null
    echo "demo disk image made: $image (FAT32, $(find disk -type f | wc -l) files)"
    exit 0
fi
cd "$(dirname "$0")"

python=python3
if ! "$python" -c 'import mutagen' 2>/dev/null; then
    python=/usr/bin/python3 # Debian's interpreter, which has python3-mutagen
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
quiet=(-hide_banner -loglevel error -y)
# Without an encoder tag or a creation time, so that remaking them changes only what changed.
exact=(-fflags +bitexact -flags +bitexact)

rm -rf disk
mkdir -p disk/Music disk/Video disk/Photos

# A tenth of a second of silence, the body of every track; mutagen adds tags and covers to copies.
ffmpeg "${quiet[@]}" -f lavfi -i anullsrc=r=8000:cl=mono -t 0.1 -c:a aac -b:a 8k "${exact[@]}" "$work/silence.m4a"
ffmpeg "${quiet[@]}" -f lavfi -i anullsrc=r=8000:cl=mono -t 0.1 -c:a libmp3lame -b:a 8k \
    -metadata title="Overture" -metadata artist="Civic Brass" "${exact[@]}" "$work/overture.mp3"

# Album covers: 96-pixel pictures of a record on a diagonal gradient, one colour pair per album,
# drawn as PPM and written as JPEG by ffmpeg.
cover() { # name, then two colours as R G B
    "$python" - "$work/$1.ppm" "${@:2}" <<'PY'
import sys
path, c = sys.argv[1], [int(v) for v in sys.argv[2:8]]
size = 96
out = bytearray()
for y in range(size):
    for x in range(size):
        t = (x + y) / (2 * size - 2)
        rgb = [round(c[i] + (c[i + 3] - c[i]) * t) for i in range(3)]
        d2 = (x - 47.5) ** 2 + (y - 47.5) ** 2
        if d2 < 36 ** 2 and not 7 ** 2 < d2 < 12 ** 2:
            rgb = [20, 20, 24] if d2 >= 12 ** 2 else [240, 240, 240]
        out += bytes(rgb)
open(path, "wb").write(b"P6 %d %d 255\n" % (size, size) + out)
PY
    # With a JFIF segment first (it needs a pixel aspect), as cameras and most tools write JPEGs.
    ffmpeg "${quiet[@]}" -i "$work/$1.ppm" -vf setsar=1 -q:v 6 "${exact[@]}" "$work/$1.jpg"
}
cover road 240 128 32 96 32 128
cover cafe 32 96 64 224 208 144
cover harbour 16 48 112 64 192 240

"$python" - "$work" <<'PY'
import os, shutil, sys
from mutagen.mp4 import MP4, MP4Cover

work = sys.argv[1]

def track(path, title, artist, album, year, number, total, cover=None, album_artist=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shutil.copyfile(os.path.join(work, "silence.m4a"), path)
    tags = MP4(path)
    tags["\xa9nam"] = [title]
    tags["\xa9ART"] = [artist]
    tags["\xa9alb"] = [album]
    tags["\xa9day"] = [year]
    tags["trkn"] = [(number, total)]
    if album_artist:
        tags["aART"] = [album_artist]
    if cover:
        with open(os.path.join(work, cover + ".jpg"), "rb") as f:
            tags["covr"] = [MP4Cover(f.read(), imageformat=MP4Cover.FORMAT_JPEG)]
    tags.save()

# More than six files, so that the list turns its page; the fifth is the empty track that no
# player can play (made below), so that a file follows it.
road = ["Open Road", "Night Drive", "Coastline", "Tunnel Lights", None, "Desert Wind", "Rest Stop",
        "Mountain Pass", "Homeward"]
for i, title in enumerate(road, 1):
    if title:
        track("disk/Music/Road Trip/%02d %s.m4a" % (i, title), title, "The Long Roads", "Road Trip",
              "2021", i, len(road), "road", album_artist="The Long Roads")

# Names beyond ASCII, in the folder's name, the files' names and the tags.
cafe = [("Après minuit", "Zoë Brändli"), ("Ölfarben", "Zoë Brändli"), ("Ночной город", "Зоя Брендли")]
for i, (title, artist) in enumerate(cafe, 1):
    track("disk/Music/Café Nocturne/%s.m4a" % title, title, artist, "Café Nocturne", "2019-06-21",
          i, len(cafe), "cafe", album_artist="Zoë Brändli")

# A folder two levels below Music.
live = ["Harbour Lights (live)", "Encore"]
for i, title in enumerate(live, 1):
    track("disk/Music/Concerts/Live at the Harbour/%s.m4a" % title, title, "Lena Hart",
          "Live at the Harbour", "2016", i, len(live), "harbour")

# A name too wide for its row, a track without a cover, and an MP3 the tag extractor does not read.
track("disk/Music/Singles/A Very Long Song Title That Does Not Fit In Its Row.m4a",
      "A Very Long Song Title That Does Not Fit In Its Row", "Lena Hart", "Singles", "2020", 1, 1)
shutil.copyfile(os.path.join(work, "overture.mp3"), "disk/Music/Singles/Overture.mp3")
PY

# The file the players cannot play: an empty track among the others.
: >"disk/Music/Road Trip/05 Scratched Track.m4a"

# Videos: a second of a test picture, small and slow.
mkdir -p disk/Video/Clips disk/Video/Trailers
ffmpeg "${quiet[@]}" -f lavfi -i testsrc2=s=96x54:r=5 -t 1 -c:v libx264 -preset veryslow -crf 40 \
    -pix_fmt yuv420p "${exact[@]}" disk/Video/Clips/Sunrise.mp4
ffmpeg "${quiet[@]}" -f lavfi -i smptebars=s=96x54:r=5 -t 1 -c:v mpeg4 -q:v 20 "${exact[@]}" "disk/Video/Clips/City Lights.avi"
ffmpeg "${quiet[@]}" -f lavfi -i mandelbrot=s=96x54:r=5 -t 1 -c:v libx264 -preset veryslow -crf 40 \
    -pix_fmt yuv420p "${exact[@]}" disk/Video/Trailers/Teaser.mkv

# Photos: a real JPEG, a PNG, and two 24-bit BMPs with diagonal gradients.
mkdir -p disk/Photos/Holiday
ffmpeg "${quiet[@]}" -f lavfi -i testsrc2=s=160x120 -frames:v 1 -q:v 8 "${exact[@]}" disk/Photos/Holiday/Beach.jpg
ffmpeg "${quiet[@]}" -f lavfi -i "gradients=s=96x72:c0=0x103070:c1=0x40C0F0:nb_colors=2:seed=3" \
    -frames:v 1 "${exact[@]}" disk/Photos/Holiday/Harbour.png
"$python" - <<'PY'
import struct

def gradient_bmp(path, width, height, green):
    row = (width * 3 + 3) & ~3
    pixels = bytearray(row * height)
    for y in range(height):
        for x in range(width):
            at = y * row + x * 3
            pixels[at:at + 3] = bytes((255 * y // height, green, 255 * x // width))  # B, G, R
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)

gradient_bmp("disk/Photos/Holiday/Gradient.bmp", 64, 48, 128)
gradient_bmp("disk/Photos/Sunset.bmp", 64, 48, 40)
PY

echo "demo media made: $(find disk -type f | wc -l) files, $(du -sk disk | cut -f1) KiB"
