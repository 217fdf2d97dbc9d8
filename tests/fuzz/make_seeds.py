#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target: FOLDER/<target>/<seed>.
Usage: make_seeds.py FOLDER"""
import io
import os
import sys
import zipfile

root = sys.argv[1]


def put(target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def archive(members, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in members:
            z.writestr(name, data)
    return buf.getvalue()


deck = [("000001__Frage.jpg", b"\xff\xd8" + bytes(range(200))), ("000001_Antwort.jpg", b"a" * 300),
        ("000001_Beidseitig.jpg", b"b" * 50), ("000001__Frage.wav", b"RIFF" + bytes(40))]
put("fuzz_archive", "deflated", archive(deck))
put("fuzz_archive", "stored", archive(deck, zipfile.ZIP_STORED))
put("fuzz_archive", "folders", archive([("bilder/", b""), ("bilder/000002__Frage.jpg", b"q"),
                                        ("Öl/ß.jpg", b"u")]))
put("fuzz_archive", "empty", archive([]))
put("fuzz_archive", "climbs-out", archive([("../boese.jpg", b"b"), ("a/../../c", b"c")]))
put("fuzz_archive", "clash", archive([("bilder", b"d"), ("bilder/x.jpg", b"x")]))
put("fuzz_archive", "truncated", archive(deck)[:300])

put("fuzz_version_file", "crlf", "2.0.1\r\nHinweis\r\n")
put("fuzz_version_file", "plain", "2.0.0")
put("fuzz_version_file", "lf-then-cr", "1.9\nzwei\rdrei")
put("fuzz_version_file", "only-cr", "\r")

put("fuzz_settings", "defaults", "3\n1\nan\naus\nan\nan\n10\n4210688\nupdate.example:8080\n"
    + "ab" * 32)
put("fuzz_settings", "odd", "-1\n99\nja\n\n an\nAN\n 5,5 \n-2147483649\n[::1]:0\n"
    + "QUJD" * 11)
put("fuzz_settings", "numbers", "2147483647\n-2147483648\n0x10\n1e3\n+7\n  12  \n2.5\n3.5\n:\n=")

put("fuzz_mci_command", "session", "open /tmp/a b.mp3 type MPEGVideo alias MyAlias\n"
    "play MyAlias from 0\nstop MyAlias\nclose MyAlias")
put("fuzz_mci_command", "quoted", 'open "/tmp/type alias.mp3" alias x\nPLAY X\nclose x\nclose x')
put("fuzz_mci_command", "wrong", "open\nplay\nplay nobody from 7\nopen x alias\nstop MyAlias")

put("fuzz_card_table", "table", "# Tiere\nHund | Wau | hund.wav | \nKatze | Miau\\nMiau\n\n"
    "Pipe \\| Bar | Rück\\\\strich | | antwort.mp3\n")
put("fuzz_card_table", "bad", "nur eine Seite\n|\n||||\n\\\n#\n a | b | c | d | e\n")


def jpeg(*options):
    """A small picture encoded by ImageMagick with the given options."""
    import subprocess
    return subprocess.run(["convert", "-size", "48x32", "gradient:red-blue", *options, "jpg:-"],
                          check=True, capture_output=True).stdout


def exif(orientation, order=b"MM"):
    """An APP1 segment's data naming one orientation, as cameras write it."""
    def u16(v):
        return v.to_bytes(2, "big" if order == b"MM" else "little")

    def u32(v):
        return v.to_bytes(4, "big" if order == b"MM" else "little")
    return (b"Exif\0\0" + order + u16(42) + u32(8) + u16(1) + u16(0x0112) + u16(3) + u32(1)
            + u16(orientation) + u16(0) + u32(0))


def with_exif(picture, data):
    return picture[:2] + b"\xff\xe1" + (len(data) + 2).to_bytes(2, "big") + data + picture[2:]


put("fuzz_jpeg", "baseline", jpeg("-quality", "80"))
put("fuzz_jpeg", "progressive", jpeg("-interlace", "JPEG"))
put("fuzz_jpeg", "grey", jpeg("-colorspace", "Gray"))
put("fuzz_jpeg", "subsampled", jpeg("-sampling-factor", "2x2"))
put("fuzz_jpeg", "turned", with_exif(jpeg(), exif(6)))
put("fuzz_jpeg", "mirrored-intel", with_exif(jpeg(), exif(5, b"II")))
put("fuzz_jpeg", "exif-alone", exif(8))
put("fuzz_jpeg", "cut-off", jpeg()[:300])
