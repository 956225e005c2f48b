#!/usr/bin/env python3
"""Makes the big sticks of the benchmark in the folder it is given, the same bytes on every run.

    make_disks.py OUT [--only collection|wide|wide-empty]

Each disk is a device root whose USBDisk folder is the stick (OUT/wide/USBDisk is what
`headunit usb insert` takes):

  OUT/collection   100,000 audio files in 5,000 album folders under 500 artist folders (three
                   levels), names of 20 to 80 characters, about one in six beyond ASCII; the first
                   album holds the demo disk's real tracks, the rest are empty files
  OUT/wide         \\Wide: 20,000 audio files; \\Full: the same names and a Fail.lst of 65,536
                   records (the list's own bound), of which 1,000 name files of the folder (some
                   in other letter case, a few twice) and the rest files that are gone; the two
                   folder names are as long, so that their paths cost the same to sort
  OUT/wide-empty   5,000 folders of which only the last in display order holds a playable file
                   (a real track of the demo disk); the others are empty

Empty files are enough where only names matter. A disk that is there already is made again.
"""
import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "..", "headunit", "demo_media", "disk")
RECORD_BYTES = 520
FAIL_LIST_RECORDS = 65536


class Random:
    """splitmix64: the same sequence on every Python, unlike the random module's methods."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]


WORDS = ("night drive open road coast line harbour lights rest stop desert wind mountain pass "
         "homeward tunnel river city morning silver echo garden winter summer blue hour paper "
         "moon static signal engine motel highway radio fire glass ocean").split()
# Words beyond ASCII: Latin with marks, Cyrillic, Greek, kana; each a single UTF-16 unit a letter.
WIDE_WORDS = "Café Ölfarben Après Ночной город Θάλασσα Straße Æther søndag こんにちは 夜の道 Zürich".split()
AUDIO = ("mp3", "mp3", "mp3", "flac", "m4a", "ogg", "wav", "wma")


def name_of(rng, low, high, prefix=""):
    """A name of low to high UTF-16 units (every character here is one unit), about one in six
    with a word beyond ASCII."""
    target = low + rng.below(high - low + 1)
    words = [prefix] if prefix else []
    if rng.below(6) == 0:
        words.append(rng.pick(WIDE_WORDS))
    while len(" ".join(words)) < target:
        word = rng.pick(WORDS)
        words.append(word.capitalize() if rng.below(3) == 0 else word)
    text = " ".join(words)[:target].rstrip(" .")
    while len(text) < low:
        text += "x"
    return text


def record(path):
    data = path.encode("utf-16-le")
    assert len(data) < RECORD_BYTES, path
    return data + bytes(RECORD_BYTES - len(data))


def ascii_upper(text):
    """Only a to z: str.upper() also maps letters beyond ASCII, some to two letters (ß to SS), so
    its result may name another file."""
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in text)


def touch(path):
    with open(path, "wb"):
        pass


def demo_tracks():
    folder = os.path.join(DEMO, "Music", "Road Trip")
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".m4a"))


def fresh(out, name):
    """The disk's device root, made anew, and its USBDisk folder."""
    root = os.path.join(out, name)
    if os.path.exists(root):
        shutil.rmtree(root)
    disk = os.path.join(root, "USBDisk")
    os.makedirs(disk)
    return root, disk


def make_collection(out):
    root, disk = fresh(out, "collection")
    rng = Random(0x5EED0001)
    tracks = demo_tracks()
    for artist in range(500):
        artist_name = name_of(rng, 20, 80, "%03d" % artist)
        for album in range(10):
            album_name = name_of(rng, 20, 80, "%02d" % album)
            folder = os.path.join(disk, artist_name, album_name)
            os.makedirs(folder)
            for track in range(20):
                ext = rng.pick(AUDIO)
                stem = name_of(rng, 20 - len(ext) - 1, 80 - len(ext) - 1, "%02d" % (track + 1))
                path = os.path.join(folder, "%s.%s" % (stem, ext))
                if artist == 0 and album == 0 and track < len(tracks):
                    shutil.copyfile(tracks[track], os.path.join(folder, "%s.m4a" % stem))
                else:
                    touch(path)
    return root


def wide_names():
    rng = Random(0x5EED0002)
    return ["%05d %s.%s" % (i, name_of(rng, 14, 60), rng.pick(AUDIO)) for i in range(20000)]


def make_wide(out):
    root, disk = fresh(out, "wide")
    names = wide_names()
    for folder in ("Wide", "Full"):
        os.makedirs(os.path.join(disk, folder))
        for name in names:
            touch(os.path.join(disk, folder, name))
    base = "\\USBDisk\\Full\\"
    rng = Random(0x5EED0003)
    records = []
    # 1,000 files of the folder: every 20th, some written in other letter case, 20 failed twice.
    for i in range(0, 20000, 20):
        path = base + names[i]
        records.append(ascii_upper(path) if i % 100 == 0 else path)
    records.extend(records[:20])
    # The rest name files that were deleted since they failed, as on a stick in use.
    gone = 0
    while len(records) < FAIL_LIST_RECORDS:
        records.append("%s%05d %s.mp3" % (base, 20000 + gone, name_of(rng, 14, 60)))
        gone += 1
    for i in range(len(records) - 1, 0, -1):  # shuffled, so that no order helps a lookup
        j = rng.below(i + 1)
        records[i], records[j] = records[j], records[i]
    with open(os.path.join(disk, "Full", "Fail.lst"), "wb") as f:
        f.write(b"".join(record(p) for p in records))
    return root


def make_wide_empty(out):
    root, disk = fresh(out, "wide-empty")
    rng = Random(0x5EED0004)
    last = None
    for i in range(5000):
        last = os.path.join(disk, "%04d %s" % (i, name_of(rng, 10, 60)))
        os.makedirs(last)
    shutil.copyfile(demo_tracks()[0], os.path.join(last, "Open Road.m4a"))
    return root


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out", help="the folder that receives the disks")
    parser.add_argument("--only", choices=("collection", "wide", "wide-empty"))
    args = parser.parse_args()
    makers = {"collection": make_collection, "wide": make_wide, "wide-empty": make_wide_empty}
    for name, make in makers.items():
        if args.only in (None, name):
            print(make(os.path.abspath(args.out)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
