#!/usr/bin/env bash
# brisolo-dia as a deck author uses it: make a deck from a table, check it, pack a folder,
# and get told about names the program would miscount or not find.
set -euo pipefail
tool="$BRISOLO_BUILD/bin/brisolo-dia"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" --help > help.txt
grep -q "brisolo-dia make TABELLE AUSGABE.dia" help.txt || fail "help lacks make"
grep -q "SSSSSS__Frage.jpg" help.txt || fail "help lacks the naming rules"

printf 'Erste Frage | Erste Antwort\nZweite Frage | Zweite Antwort | ton.wav\n' > tabelle.txt
sox -q -n -r 8000 ton.wav synth 0.2 sine 440
"$tool" make tabelle.txt neu.dia > make.txt
grep -qF "Diaserie neu.dia enthält 2 Fragen, 2 Antworten, 2 Frage-Antwort-Kombinationen" make.txt \
    || fail "make did not report the deck: $(cat make.txt)"
"$tool" check neu.dia > check.txt || fail "a made deck does not check clean: $(cat check.txt)"
grep -qE "^ +000002 +Frage +Antwort +Beidseitig +Ton: Frage wav$" check.txt \
    || fail "check does not list card 2 with its sound: $(cat check.txt)"
grep -q "Ergebnis: 0 Fehler, 0 Warnungen." check.txt || fail "findings in a made deck"

# A folder with a card lacking its answer and a picture with an upper-case ending.
mkdir karten
unzip -q neu.dia -d karten
rm karten/000002_Antwort.jpg
mv karten/000001__Frage.jpg karten/000001__Frage.JPG
rc=0; "$tool" pack karten kaputt.dia > pack.txt 2> pack.err || rc=$?
[ "$rc" = 1 ] || fail "pack with an error returned $rc"
[ ! -e kaputt.dia ] || fail "pack wrote a deck despite an error"
"$tool" pack --trotzdem karten kaputt.dia > pack.txt || fail "pack --trotzdem failed"
rc=0; "$tool" check kaputt.dia > check.txt || rc=$?
[ "$rc" = 1 ] || fail "check of a faulty deck returned $rc"
grep -q "FEHLER   000001__Frage.JPG: Die Endung muss klein" check.txt || fail "no error for .JPG"
grep -q "WARNUNG  000002: Der Karte fehlt das Antwortbild" check.txt || fail "no missing answer"
grep -qF "Brisolo meldet: Diaserie kaputt.dia enthält 2 Fragen, 1 Antworten" check.txt \
    || fail "check does not show the status line: $(cat check.txt)"

# A damaged archive and wrong calls.
head -c 300 neu.dia > kurz.dia
rc=0; "$tool" check kurz.dia > check.txt || rc=$?
[ "$rc" = 1 ] && grep -q "lädt diese Diaserie nicht" check.txt || fail "cut-off deck accepted"
rc=0; "$tool" pack 2> usage.txt || rc=$?
[ "$rc" = 2 ] && grep -q "brisolo-dia --help" usage.txt || fail "wrong call not explained"
rc=0; "$tool" make fehlt.txt x.dia 2> /dev/null || rc=$?
[ "$rc" = 2 ] || fail "missing table returned $rc"
# The shipped decks check clean, as the program counts them.
dias="$BRISOLO_BUILD/share/brisolo/Dias"
"$tool" check "$dias/Graffiti.dia" > check.txt || fail "Graffiti.dia has findings: $(cat check.txt)"
grep -qxF "Brisolo meldet: Diaserie Graffiti.dia enthält 100 Fragen, 100 Antworten, 100 Frage-Antwort-Kombinationen" \
    check.txt || fail "Graffiti.dia: $(grep 'Brisolo meldet' check.txt)"
[ "$(grep -cE '^ +[0-9]{6} +Frage +Antwort +Beidseitig$' check.txt)" = 100 ] ||
    fail "Graffiti.dia does not hold 100 complete cards"
"$tool" check "$dias/Intervalle.dia" > check.txt || fail "Intervalle.dia has findings"
[ "$(grep -cE '^ +[0-9]{6} +Frage +Antwort +Beidseitig +Ton: Frage wav, Antwort mp3$' check.txt)" = 12 ] ||
    fail "Intervalle.dia does not hold 12 cards with both sounds: $(cat check.txt)"
mkdir toene
unzip -q "$dias/Intervalle.dia" '000001*' -d toene
for sound in toene/000001__Frage.wav toene/000001_Antwort.mp3; do
    awk -v d="$(soxi -D "$sound")" 'BEGIN { exit !(d > 1.0 && d < 4.0) }' ||
        fail "$sound is not a sound of a second or two"
done
echo "brisolo-dia: all checks passed"
