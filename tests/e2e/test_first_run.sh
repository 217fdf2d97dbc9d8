#!/usr/bin/env bash
# A brand-new user's first start: the information message comes first, then the shipped
# Graffiti deck is loaded, its status line reads as it should and its first picture shows.
# A start killed while it greets leaves the next one to greet and load again. Once the deck
# is loaded, the next start shows no message and the same deck. The status line is read over the
# accessibility bus, as a screen reader reads it.
source "$(dirname "$0")/lib.sh"

STATUS=" Diaserie Graffiti.dia enthält 100 Fragen, 100 Antworten, 100 Frage-Antwort-Kombinationen"

DECK="$BRISOLO_BUILD/share/brisolo/Dias/Graffiti.dia"
[ -f "$DECK" ] || fail "the shipped deck was not built: $DECK"
mkdir -p "$E2E_SCRATCH/cards"
unzip -q "$DECK" 000001__Frage.jpg -d "$E2E_SCRATCH/cards"

# The question box starts at (0,184); prints how far it differs from the first card.
first_card_distance() { preview_distance "$1" 0 184 "$E2E_SCRATCH/cards/000001__Frage.jpg"; }
status_of() {
    convert "$1" -crop "640x20+$((wx + 6))+$((wy + 32))" +repage -colorspace Gray -format '%#' info:
}
pictures_extracted() { find "$XDG_DATA_HOME" -path '*/Diatemp/*.jpg' | wc -l; }

start_x 1024x768
new_user fresh
start_accessibility

log "a first start that ends during the greeting is not the first run's end"
start_brisolo
wait_window "Information" 10 >/dev/null || fail "no information message on the first start"
kill -KILL "$BRISOLO_PID"
wait "$BRISOLO_PID" 2>/dev/null || true
[ "$(get_setting Neuinstall neu)" != 1 ] || fail "Neuinstall/neu was set before the deck was loaded"
[ "$(pictures_extracted)" -eq 0 ] || fail "the deck was loaded before the message was answered"

start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
read -r wx wy ww wh <<<"$(window_geometry "$id")"

log "the information message comes before the deck"
info=$(wait_window "Information" 5) || fail "no information message on the first start"
sleep 0.3
img=$(shot information)
empty_status=$(status_of "$img")
[ "$(pictures_extracted)" -eq 0 ] || fail "the deck was loaded before the message was answered"
labels >"$E2E_SCRATCH/labels.txt" || fail "the labels cannot be read"
grep -qxF "keine Voxtrel-Dias geladen" "$E2E_SCRATCH/labels.txt" ||
    fail "the status line before OK: $(head -n1 "$E2E_SCRATCH/labels.txt")"
d=$(first_card_distance "$img")
awk -v d="$d" 'BEGIN { exit !(d > 0.1) }' || fail "the first card shows before OK ($d)"

log "OK loads Graffiti.dia"
KEY_X=20 KEY_Y=20 press_keys "$info" Return
wait_no_window "Information" 5 || fail "the information message did not close"
deadline=$((SECONDS + 20))
until [ "$(pictures_extracted)" -eq 300 ]; do
    ((SECONDS < deadline)) || fail "only $(pictures_extracted) pictures were extracted"
    sleep 0.2
done
sleep 1
img=$(shot graffiti-loaded)
d=$(first_card_distance "$img")
awk -v d="$d" 'BEGIN { exit !(d < 0.04) }' || fail "the question box does not show card 1 ($d)"
loaded_status=$(status_of "$img")
labels >"$E2E_SCRATCH/labels.txt" || fail "the labels cannot be read"
grep -qxF "$STATUS" "$E2E_SCRATCH/labels.txt" ||
    fail "the status line reads: $(head -n1 "$E2E_SCRATCH/labels.txt")"
[ "$loaded_status" != "$empty_status" ] || fail "the status line did not change"
# The Graffiti deck has no sounds: no notice opens.
wait_no_window "Hinweis" 2 || fail "a sound notice opened for a deck without sounds"

close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end after its window closed"
[ "$(get_setting Neuinstall neu)" = 1 ] || fail "Neuinstall/neu was not set"
[ "$(get_setting Einstellung letzte_Datei)" = Graffiti.dia ] ||
    fail "letzte_Datei is '$(get_setting Einstellung letzte_Datei)'"
[ "$(get_setting Update Status)" = bereit ] || fail "Update/Status is not 'bereit'"

log "the second start: no message, the same deck"
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear the second time"
read -r wx wy ww wh <<<"$(window_geometry "$id")"
sleep 2.5
if wait_window "Information" 1 >/dev/null; then fail "the information message came again"; fi
img=$(shot second-start)
d=$(first_card_distance "$img")
awk -v d="$d" 'BEGIN { exit !(d < 0.04) }' || fail "the second start does not show card 1 ($d)"
[ "$(status_of "$img")" = "$loaded_status" ] || fail "the second start shows another status line"
labels >"$E2E_SCRATCH/labels.txt" || fail "the labels cannot be read"
grep -qxF "$STATUS" "$E2E_SCRATCH/labels.txt" || fail "the second start's status line differs"
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end the second time"
echo "PASS"
