#!/usr/bin/env bash
# brisolo-dia on long work: make shows its progress on a terminal and keeps a pipe clean; check
# warns about pictures larger than a standard screen and mentions photos their EXIF tag turns;
# pack --fit scales them down and stands them upright in the deck while the folder keeps its
# originals.
source "$(dirname "$0")/lib.sh"
tool="$BRISOLO_BUILD/bin/brisolo-dia"
new_user
cd "$E2E_SCRATCH"

for i in $(seq 1 12); do echo "Frage $i | Antwort $i"; done >tabelle.txt
# script gives the tool a pseudo-terminal, as a person at a terminal has.
script -qec "$tool make --jobs 1 tabelle.txt tty.dia" /dev/null >tty.txt
tr '\r' '\n' <tty.txt >tty-lines.txt
grep -qE '^Karten: 1 von 12 fertig, noch etwa [0-9:]+ (s|min)' tty-lines.txt ||
    fail "no progress with the time left on a terminal: $(cat -v tty.txt)"
grep -q '^Karten: 12 von 12 fertig' tty-lines.txt || fail "the progress does not end at 12 of 12"
grep -qF 'tty.dia geschrieben' tty-lines.txt || fail "make did not report the deck"

"$tool" make --jobs 1 tabelle.txt pipe.dia 2>&1 | cat >pipe.txt
grep -q 'Karten:' pipe.txt && fail "progress went into a pipe: $(cat -v pipe.txt)"
grep -q $'\r' pipe.txt && fail "carriage returns went into a pipe"
grep -qF 'pipe.dia geschrieben' pipe.txt || fail "make into a pipe did not report the deck"

mkdir ordner
convert -size 4000x3000 gradient:red-blue ordner/000001__Frage.jpg
convert -size 1000x2000 xc:yellow ordner/000001_Antwort.jpg
convert -size 100x80 xc:green ordner/000002__Frage.jpg
convert -size 800x600 xc:cyan ordner/000002_Antwort.jpg
sum_before=$(md5sum ordner/*)
"$tool" pack ordner gross.dia >/dev/null
"$tool" check gross.dia >check.txt || fail "warnings alone made check fail: $(cat check.txt)"
grep -qF 'WARNUNG  000001__Frage.jpg: 4000 x 3000 Punkte, größer als 1920 x 1080' check.txt ||
    fail "no warning about the 4000 x 3000 picture: $(cat check.txt)"
grep -qF 'WARNUNG  000001_Antwort.jpg: 1000 x 2000 Punkte' check.txt ||
    fail "no warning about the tall picture"
grep -qE 'WARNUNG  000002_' check.txt && fail "a picture within the screen was warned about"
grep -qF 'brisolo-dia pack --fit 1920x1080' check.txt || fail "check does not offer --fit"
"$tool" check ordner | grep -qF '4000 x 3000 Punkte' || fail "check of the folder warns of nothing"

"$tool" pack --fit 1920x1080 ordner klein.dia >pack.txt || fail "pack --fit failed: $(cat pack.txt)"
grep -qF 'Bilder verkleinert auf höchstens 1920 x 1080 Punkte: 2' pack.txt ||
    fail "pack does not say what it scaled: $(cat pack.txt)"
[ "$(md5sum ordner/*)" = "$sum_before" ] || fail "pack --fit changed the originals"
[ "$(unzip -Z1 klein.dia)" = "$(unzip -Z1 gross.dia)" ] || fail "names or order changed"
mkdir aus
unzip -q klein.dia -d aus
while read -r name w h; do
    [ "$w" -le 1920 ] && [ "$h" -le 1080 ] || fail "$name is $w x $h after --fit"
done < <(identify -format '%f %w %h\n' aus/*.jpg)
[ "$(identify -format '%w %h' aus/000001__Frage.jpg)" = "1440 1080" ] || fail "aspect not kept"
cmp -s aus/000002__Frage.jpg ordner/000002__Frage.jpg || fail "a small picture was re-encoded"
"$tool" check klein.dia | grep -q 'Punkte, größer als' && fail "check still warns after --fit"

# A phone's portrait photo: stored 4000 x 3000 on its side (red left, blue right), upright
# by its EXIF orientation 6 (red above blue), and a photo upside down by orientation 3.
mkdir fotos
convert -size 2000x3000 xc:red xc:blue +append -quality 90 liegend.jpg
python3 "$BRISOLO_SOURCE/tests/e2e/with_orientation.py" liegend.jpg fotos/000001__Frage.jpg 6
convert -size 200x100 xc:red xc:blue -append -quality 90 kopf.jpg
python3 "$BRISOLO_SOURCE/tests/e2e/with_orientation.py" kopf.jpg fotos/000001_Antwort.jpg 3
"$tool" check fotos >check.txt || fail "turned photos made check fail: $(cat check.txt)"
grep -qF 'HINWEIS  000001__Frage.jpg: EXIF-Ausrichtung 6: Brisolo zeigt das Bild um 90° im Uhrzeigersinn gedreht' \
    check.txt || fail "check does not mention the turned photo: $(cat check.txt)"
grep -qF 'HINWEIS  000001_Antwort.jpg: EXIF-Ausrichtung 3' check.txt || fail "no word of the 180° one"
# Upright it is 3000 x 4000: too tall, not too wide.
grep -qF '000001__Frage.jpg: 3000 x 4000 Punkte, größer als' check.txt ||
    fail "the size warning is not of the upright picture: $(cat check.txt)"
"$tool" pack --fit 1920x1080 fotos fotos.dia >pack.txt || fail "pack --fit of photos failed"
grep -qF 'aufrecht gedreht: 2' pack.txt || fail "pack does not say what it turned: $(cat pack.txt)"
mkdir fotos-aus
unzip -q fotos.dia -d fotos-aus
[ "$(identify -format '%w %h %[orientation]' fotos-aus/000001__Frage.jpg)" = "810 1080 Undefined" ] ||
    fail "the portrait photo is $(identify -format '%w %h %[orientation]' fotos-aus/000001__Frage.jpg)"
top=$(convert fotos-aus/000001__Frage.jpg -crop 1x1+405+200 -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:)
bottom=$(convert fotos-aus/000001__Frage.jpg -crop 1x1+405+880 -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:)
[[ $top == 25[0-5]\ [0-9] && $bottom == [0-9]\ 25[0-5] ]] ||
    fail "the photo is not upright: red, blue at the top $top, at the bottom $bottom"
top=$(convert fotos-aus/000001_Antwort.jpg -crop 1x1+100+20 -format '%[fx:int(255*b)]' info:)
[ "$top" -gt 240 ] || fail "the upside-down photo still stands on its head (blue $top at the top)"
"$tool" check fotos.dia | grep -q 'EXIF-Ausrichtung' && fail "check still mentions a turn after --fit"

rc=0; "$tool" pack --fit 1920 ordner x.dia 2>/dev/null || rc=$?
[ "$rc" = 2 ] || fail "a fit without a height returned $rc"
echo "PASS"
