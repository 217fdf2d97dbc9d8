#!/usr/bin/env bash
# The deck thumbnailer as a file manager runs it: the Exec line of the installed
# brisolo.thumbnailer with %s, %i and %o filled in. It draws the first card's question (else
# that card's first picture) upright within the size, reads no member but that one, and
# refuses an archive the program refuses for its names.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
export PATH="$BRISOLO_BUILD/bin:$PATH"

entry="$BRISOLO_SOURCE/data/brisolo.thumbnailer"
grep -qx 'MimeType=application/x-brisolo-deck;' "$entry" || fail "the thumbnailer is not for decks"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
# thumbnail SIZE DECK OUT: runs the Exec line as the file manager's thumbnail factory does.
thumbnail() {
    local words=() word
    read -r -a words <<<"$exec_line"
    for word in "${words[@]}"; do
        case $word in
            %s) echo "$1" ;; %i) echo "$2" ;; %o) echo "$3" ;; *) echo "$word" ;;
        esac
    done >args.txt
    mapfile -t words <args.txt
    "${words[@]}"
}
colour_at() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
near() {  # near R,G,B R,G,B
    python3 -c "import sys; a, b = (list(map(int, x.split(','))) for x in sys.argv[1:]); sys.exit(max(abs(p - q) for p, q in zip(a, b)) > 40)" "$1" "$2"
}

deck="$BRISOLO_BUILD/share/brisolo/Dias/Graffiti.dia"
thumbnail 128 "$deck" graffiti.png || fail "no thumbnail for the shipped deck"
[ "$(identify -format '%m %w %h' graffiti.png)" = "PNG 128 96" ] ||
    fail "the thumbnail is $(identify -format '%m %w %h' graffiti.png)"
unzip -q -p "$deck" 000001__Frage.jpg >frage.jpg
convert frage.jpg -resize 128x96 frage-128.png
rmse=$( (compare -metric RMSE graffiti.png frage-128.png null: 2>&1 || true) | sed 's/.*(\(.*\))/\1/')
python3 -c "import sys; sys.exit(float('$rmse') > 0.03)" ||
    fail "the thumbnail is not the first question (RMSE $rmse)"
echo "ok: the shipped deck shows its first question"

# Card 000001 has no question: its answer (red) comes before card 000002's question (blue).
convert -size 300x200 xc:red 000001_Antwort.jpg
convert -size 300x200 xc:blue 000002__Frage.jpg
convert -size 300x200 xc:lime 000001_Beidseitig.jpg
zip -q -X ohne-frage.dia 000002__Frage.jpg 000001_Beidseitig.jpg 000001_Antwort.jpg
thumbnail 64 ohne-frage.dia ohne-frage.png || fail "no thumbnail without a question"
[ "$(identify -format '%w %h' ohne-frage.png)" = "64 42" ] || fail "size $(identify -format '%w %h' ohne-frage.png)"
near "$(colour_at ohne-frage.png 32 20)" 255,0,0 || fail "not the first card's answer: $(colour_at ohne-frage.png 32 20)"
echo "ok: without a question, the first card's first picture"

# A phone photo on its side: upright it is 200 x 300, red above blue.
convert -size 150x200 xc:red xc:blue +append -quality 95 liegend.jpg
python3 "$BRISOLO_SOURCE/tests/e2e/with_orientation.py" liegend.jpg 000001__Frage.jpg 6
zip -q -X foto.dia 000001__Frage.jpg
thumbnail 90 foto.dia foto.png || fail "no thumbnail of the photo"
[ "$(identify -format '%w %h' foto.png)" = "60 90" ] || fail "the photo is $(identify -format '%w %h' foto.png)"
near "$(colour_at foto.png 30 15)" 255,0,0 && near "$(colour_at foto.png 30 75)" 0,0,255 ||
    fail "the photo is not upright"
echo "ok: a turned photo stands upright"

# Only the chosen member is read: a damaged other member does not stop it, a damaged chosen
# one does.
python3 - ohne-frage.dia <<'PY'
import sys, zipfile
src = sys.argv[1]
def damaged(name, out):
    data = bytearray(open(src, "rb").read())
    with zipfile.ZipFile(src) as z:
        info = z.getinfo(name)
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    data[start + info.compress_size // 2] ^= 0x55
    open(out, "wb").write(bytes(data))
damaged("000002__Frage.jpg", "anderes-kaputt.dia")
damaged("000001_Antwort.jpg", "gewaehltes-kaputt.dia")
PY
thumbnail 64 anderes-kaputt.dia anderes.png || fail "a damaged member it does not need stopped it"
rc=0; thumbnail 64 gewaehltes-kaputt.dia gewaehltes.png 2>err.txt || rc=$?
[ "$rc" = 1 ] && [ ! -e gewaehltes.png ] || fail "a damaged picture gave a thumbnail (status $rc)"
echo "ok: it reads the one member it needs, and checks it"

# Hostile archives, refused before any data is read.
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("weg.dia", "w") as z:
    z.writestr("../000001__Frage.jpg", open("000002__Frage.jpg", "rb").read())
link = zipfile.ZipInfo("000001__Frage.jpg")
link.external_attr = (0o120777 << 16)
with zipfile.ZipFile("link.dia", "w") as z:
    z.writestr(link, "/etc/passwd")
with zipfile.ZipFile("doppelt.dia", "w") as z:
    z.writestr("000001__Frage.jpg", open("000002__Frage.jpg", "rb").read())
    z.writestr("000001__Frage.jpg/x", b"x")
PY
for hostile in weg link doppelt; do
    rc=0; thumbnail 64 $hostile.dia $hostile.png 2>err.txt || rc=$?
    [ "$rc" = 1 ] && [ ! -e $hostile.png ] || fail "$hostile.dia gave a thumbnail (status $rc)"
    grep -q "Brisolo lädt diese Diaserie nicht" err.txt || fail "$hostile.dia: $(cat err.txt)"
done
echo "ok: hostile archives are refused"
echo "PASS"
