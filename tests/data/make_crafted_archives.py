#!/usr/bin/env python3
"""Writes a set of crafted deck archives into a folder: good decks of many shapes, and
damaged, unsafe, oversized and badly named ones, each built byte by byte where the shape
is one no ordinary ZIP writer makes. Usage: make_crafted_archives.py FOLDER

The authoring tool and the program must agree on every one of them whether it loads."""
import os
import struct
import sys
import zlib

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)
COUNT = 0


def noise(n, seed):
    # Picture-like bytes that barely compress, the same on every run.
    out = bytearray()
    x = seed * 2654435761 % 2**32 + 1
    while len(out) < n:
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        out += x.to_bytes(4, "little")
    return bytes(out[:n])


def deflate(data, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def deflate_zeros(total):
    # Streams a long run of zero bytes through the deflater without holding it in memory.
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = bytes(1 << 20)
    out = bytearray()
    for _ in range(total >> 20):
        out += c.compress(chunk)
    out += c.compress(bytes(total & ((1 << 20) - 1)))
    return bytes(out + c.flush())


def entry(name, data=b"", method=8, **kw):
    e = {"name": name.encode() if isinstance(name, str) else name, "data": data,
         "method": method, "flags": 0x800 if isinstance(name, str) and not name.isascii() else 0,
         "mode": 0o100644, "made_by": 0x031E}
    if e["name"].endswith(b"/"):
        e["mode"] = 0o040755
    e.update(kw)
    return e


def build(entries, comment=b"", prefix=b"", suffix=b"", eocd=True, count=None,
          cd_offset_delta=0, disk=0):
    out = bytearray(prefix)
    central = bytearray()
    for e in entries:
        data = e["data"]
        packed = e.get("packed")
        if packed is None:
            packed = deflate(data) if e["method"] == 8 else data
        crc = e.get("crc", zlib.crc32(data) & 0xFFFFFFFF)
        csize = e.get("csize", len(packed))
        usize = e.get("usize", len(data))
        offset = e.get("offset")
        if offset is None:
            offset = len(out) - len(prefix) if e.get("relative") else len(out)
            lname = e.get("local_name", e["name"])
            out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e["flags"], e["method"], 0, 0x21,
                               crc, csize, usize, len(lname), 0) + lname + packed
        ext = (e["mode"] << 16) | (0x10 if e["mode"] & 0o040000 else 0)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, e["made_by"], 20, e["flags"],
                               e["method"], 0, 0x21, crc, csize, usize, len(e["name"]), 0, 0, 0,
                               0, ext, offset) + e["name"]
    cd_at = len(out)
    out += central
    n = len(entries) if count is None else count
    if eocd:
        out += struct.pack("<IHHHHIIH", 0x06054B50, disk, disk, n, n, len(central),
                           cd_at + cd_offset_delta, len(comment)) + comment
    return bytes(out + suffix)


def write(name, data):
    global COUNT
    COUNT += 1
    with open(os.path.join(OUT, f"{COUNT:03d}-{name}.dia"), "wb") as f:
        f.write(data)


def deck(n=3, seed=1, method=8):
    es = []
    for i in range(1, n + 1):
        es.append(entry(f"{i:06d}__Frage.jpg", noise(3000, seed + i), method))
        es.append(entry(f"{i:06d}_Antwort.jpg", noise(2000, seed + 50 + i), method))
        es.append(entry(f"{i:06d}_Beidseitig.jpg", noise(4000, seed + 90 + i), method))
    return es


# Good decks of many shapes.
write("gut-deflated", build(deck()))
write("gut-stored", build(deck(method=0)))
write("gut-mit-toenen", build(deck() + [entry("000001__Frage.wav", b"RIFF" + bytes(400)),
                                        entry("000002_Antwort.mp3", noise(900, 7))]))
write("gut-unterordner", build(deck() + [entry("extra/", b"", 0), entry("extra/x.jpg", b"x")]))
write("gut-nur-ordner", build([entry("a/", b"", 0), entry("a/b/", b"", 0)]))
write("gut-umlaute-utf8", build([entry("000001__Fräge.jpg", b"q"), entry("Öl/ß.jpg", b"s")]))
write("gut-umlaute-ohne-kennung", build([entry("000002__Fräge.jpg", b"q", flags=0)]))
write("gut-leere-dateien", build([entry("000001__Frage.jpg", b"", 0), entry("leer.txt", b"")]))
write("gut-versteckt", build(deck(1) + [entry(".versteckt", b"h")]))
write("gut-kommentar", build(deck(1), comment=b"ein Kommentar"))
write("gut-viele", build([entry(f"{i:06d}__Frage.jpg", noise(64, i)) for i in range(600)]))
write("gut-grossbuchstaben", build([entry("000001__Frage.JPG", b"q"), entry("000001__Frage.WAV", b"w")]))
write("gut-punkt-schraegstrich", build([entry("./000001__Frage.jpg", b"q")]))
write("gut-doppelter-schraegstrich", build([entry("a//000001__Frage.jpg", b"q")]))
write("gut-leerzeichen", build([entry("000001 __Frage.jpg", b"q"), entry("mit leer/x y.jpg", b"z")]))
write("gut-name-255", build([entry("n" * 251 + ".jpg", b"q")]))
write("gut-pfad-1000", build([entry("/".join(["d" * 9] * 99) + "/x.jpg", b"q")]))
write("gut-gross-klein", build([entry("000001__Frage.jpg", b"a"), entry("000001__frage.jpg", b"b")]))
write("gut-steuerzeichen", build([entry("000001__Frage\x1b[2J.jpg", b"q"), entry("zeile\nzwei.jpg", b"z")]))
write("gut-c1-steuerzeichen", build([entry("a\u009b31m.jpg", b"q")]))
write("gut-nicht-utf8-name", build([entry(b"latin1 \xe4.jpg", b"q")]))
write("gut-dos-ersteller", build([entry("000001__Frage.jpg", b"q", made_by=0x0014, mode=0)]))
write("gut-leer", build([]))
write("gut-leer-kommentar", build([], comment=b"leer"))
write("gut-nachlauf", build(deck(1), suffix=b"\0" * 100))
write("gut-zeros-maessig", build([entry("000001__Frage.jpg", bytes(2 << 20))]))
big = noise(1 << 20, 3)
write("gut-stored-mb", build([entry("000001__Frage.jpg", big, 0)]))
write("gut-datenbeschreibung", build([entry("000001__Frage.jpg", noise(5000, 4), flags=0x08)]))
write("gut-backslash-name", build([entry("a\\b.jpg", b"q")]))
write("gut-ordner-zweimal", build([entry("a/", b"", 0), entry("a/", b"", 0), entry("a/x.jpg", b"x")]))
write("gut-ordner-implizit-dann-genannt", build([entry("a/x.jpg", b"x"), entry("a/", b"", 0)]))

# Written by Python's own ZIP writer, with and without 64-bit records.
import io
import zipfile
for name, force in (("gut-zipfile", False), ("gut-zip64", True)):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for i in (1, 2):
            with z.open(f"{i:06d}__Frage.jpg", "w", force_zip64=force) as f:
                f.write(noise(3000, i))
    write(name, buf.getvalue())
write("gut-zwei-gleiche-daten", build([entry("000001__Frage.jpg", b"q"), entry("000001_Antwort.jpg", b"q")]))

# Damaged archives.
good = build(deck())
for cut in (10, 50, 90):
    write(f"abgeschnitten-{cut}", good[: len(good) * cut // 100])
write("abgeschnitten-1-byte", good[:-1])
write("ohne-endsatz", good[:-22])
write("kein-zip", noise(4096, 5))
write("leere-datei", b"")
write("text", b"Das ist kein Archiv.\n" * 50)
write("crc-falsch-stored", build([entry("000001__Frage.jpg", noise(4000, 1), 0, crc=0x12345678)]))
write("crc-falsch-deflated", build([entry("000001__Frage.jpg", noise(4000, 1), crc=0xDEADBEEF)]))
bad = bytearray(deflate(noise(8000, 2)))
bad[len(bad) // 2] ^= 0xFF
write("deflate-kaputt", build([entry("000001__Frage.jpg", noise(8000, 2), packed=bytes(bad))]))
write("deflate-muell", build([entry("000001__Frage.jpg", b"x" * 100, packed=noise(300, 9))]))
write("groesse-zu-klein", build([entry("000001__Frage.jpg", noise(5000, 1), usize=100)]))
write("groesse-zu-gross", build([entry("000001__Frage.jpg", noise(5000, 1), usize=9000)]))
write("gepackt-zu-klein", build([entry("000001__Frage.jpg", noise(5000, 1), 0, csize=1000)]))
write("verzeichnis-versetzt", build(deck(1), cd_offset_delta=7))
write("verzeichnis-ausserhalb", build(deck(1), cd_offset_delta=1 << 20))
write("anzahl-falsch", build(deck(1), count=9))
write("anzahl-null", build(deck(1), count=0))
write("unbekannte-methode", build([entry("000001__Frage.jpg", b"q", 99, packed=b"q")]))
write("methode-bzip2-falsch", build([entry("000001__Frage.jpg", b"q", 12, packed=b"nonsense")]))
write("verschluesselt", build([entry("000001__Frage.jpg", noise(200, 1), 0, flags=0x01)]))
write("mehrteilig", build(deck(1), disk=1))
write("lokaler-name-anders", build([entry("000001__Frage.jpg", b"q", local_name=b"../boese.jpg")]))
write("lokaler-kopf-fehlt", build([entry("000001__Frage.jpg", b"q", offset=4000)]))
write("vorspann-sfx", build(deck(1), prefix=b"MZ" + bytes(1000)))
write("vorspann-sfx-relativ", build([entry("000001__Frage.jpg", b"q", relative=True)],
                                    prefix=b"MZ" + bytes(200)))

# Unsafe members.
write("punktpunkt", build([entry("000001__Frage.jpg", b"q"), entry("../boese.jpg", b"b")]))
write("punktpunkt-innen", build([entry("a/../../boese.jpg", b"b")]))
write("punktpunkt-allein", build([entry("..", b"b")]))
write("punktpunkt-ordner", build([entry("../", b"", 0)]))
write("absolut", build([entry("/tmp/boese.jpg", b"b")]))
write("absolut-ordner", build([entry("/", b"", 0)]))
write("symlink", build([entry("000001__Frage.jpg", b"/etc/passwd", 0, mode=0o120777)]))
write("symlink-ordner", build([entry("fotos", b"/home", 0, mode=0o120777), entry("fotos/x.jpg", b"x")]))
write("zeichengeraet", build([entry("null", b"", 0, mode=0o020644)]))
write("fifo", build([entry("rohr", b"", 0, mode=0o010644)]))
write("socket", build([entry("sock", b"", 0, mode=0o140644)]))
write("blockgeraet", build([entry("platte", b"", 0, mode=0o060644)]))
write("leerer-name", build([entry("", b"q")]))
write("name-mit-nul", build([entry(b"000001__Frage.jpg\0../x", b"q")]))
write("utf8-kennung-falsches-utf8", build([entry(b"bad \xff\xfe.jpg", b"q", flags=0x800)]))
write("nur-punkt", build([entry(".", b"q")]))

# Archives that expand beyond any real deck.
write("bombe-1gb", build([entry("000001__Frage.jpg", b"", packed=deflate_zeros(1 << 30),
                                usize=1 << 30, crc=0)]))
write("bombe-100mb", build([entry("000001__Frage.jpg", bytes(100 << 20))]))
write("bombe-gelogen", build([entry("000001__Frage.jpg", b"", packed=deflate_zeros(64 << 20),
                                    usize=1000, crc=0)]))
# Many directory entries that all point at one member: each inflates the same 16 MB again.
shared = entry("000000__Frage.jpg", b"", packed=deflate_zeros(16 << 20), usize=16 << 20, crc=0)
write("bombe-ueberlappend", build([shared] + [dict(shared, name=f"{i:06d}__Frage.jpg".encode(),
                                                   offset=0) for i in range(1, 200)]))
write("bombe-knapp-darunter", build([entry("000001__Frage.jpg", bytes(39 << 20))] +
                                    [entry("p.jpg", noise(1 << 20, 8), 0)]))
write("bombe-knapp-darueber", build([entry("000001__Frage.jpg", bytes(80 << 20))] +
                                    [entry("p.jpg", noise(1 << 20, 8), 0)]))

# Names the file system cannot hold.
write("datei-und-ordner", build([entry("bilder", b"d"), entry("bilder/000001__Frage.jpg", b"q")]))
write("ordner-und-datei", build([entry("a/b/000001__Frage.jpg", b"q"), entry("a/b", b"d")]))
write("genannter-ordner-dann-datei", build([entry("a/", b"", 0), entry("a", b"d")]))
write("doppelt", build([entry("000001__Frage.jpg", b"1"), entry("000001__Frage.jpg", b"2")]))
write("doppelt-mit-punkt", build([entry("000001__Frage.jpg", b"1"), entry("./000001__Frage.jpg", b"2")]))
write("doppelt-schraegstrich", build([entry("a/x.jpg", b"1"), entry("a//x.jpg", b"2")]))
write("name-256", build([entry("n" * 252 + ".jpg", b"q")]))
write("name-300-im-ordner", build([entry("a/" + "n" * 300, b"q")]))
write("umlautname-zu-lang", build([entry("ä" * 130 + ".jpg", b"q")]))
write("pfad-1100", build([entry("/".join(["d" * 9] * 110) + "/x.jpg", b"q")]))
write("pfad-4200", build([entry("/".join(["d" * 20] * 200) + "/x.jpg", b"q")]))
write("pfad-5000-ein-name", build([entry("x" * 5000, b"q")]))

print(f"{COUNT} archives in {OUT}")
