#!/usr/bin/env python3
"""Writes fuzz/corpus/veltrix/short_values.m4a: an item list whose values are shorter than the
fields the report reads from them (a 2-byte trkn, a 5-byte disk, a 1-byte and an empty gnre, a
1-byte tmpo, a 3-byte cover), so that the valgrind run of the corpus reads past what such a value
holds. No tool writes values like these; a damaged or hand-edited file can hold them."""
import os
import struct


def atom(name, payload=b""):
    return struct.pack(">I", 8 + len(payload)) + name + payload


def full_atom(name, payload=b""):
    return atom(name, b"\0\0\0\0" + payload)


def data(type_code, payload):
    return atom(b"data", struct.pack(">II", type_code, 0) + payload)


items = (atom(b"trkn", data(0, b"\0\3")) + atom(b"disk", data(0, b"\0\0\0\2\1")) +
         atom(b"gnre", data(0, b"\5")) + atom(b"gnre", data(0, b"")) +
         atom(b"tmpo", data(21, b"\x78")) + atom(b"\xa9nam", data(1, b"Short")) +
         atom(b"covr", data(13, b"\xff\xd8\xff")))
handler = full_atom(b"hdlr", b"\0\0\0\0mdirappl" + b"\0" * 9)
movie = atom(b"moov", full_atom(b"mvhd", b"\0" * 96) +
             atom(b"udta", full_atom(b"meta", handler + atom(b"ilst", items))))
ftyp = atom(b"ftyp", b"M4A \0\0\0\0isom")

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "veltrix",
                    "short_values.m4a")
with open(path, "wb") as out:
    out.write(ftyp + movie)
