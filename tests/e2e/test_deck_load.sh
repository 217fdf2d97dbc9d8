#!/usr/bin/env bash
# A person loads decks through the real open dialog: the status line and the first
# preview appear, the four buttons step through the cards, a damaged archive is refused
# with "Ungültiges Zip-File!", and a cancelled dialog leaves the deck as it was.
source "$(dirname "$0")/lib.sh"

SETS="$E2E_SCRATCH/Saetze"
mkdir -p "$SETS"
make_deck "$SETS/Tiere.dia" \
    000001__Frage.jpg=red 000001_Antwort.jpg=lime 000001_Beidseitig.jpg=blue \
    000002__Frage.jpg=yellow 000002_Antwort.jpg=magenta 000002_Beidseitig.jpg=cyan
cp "$SETS/Tiere.dia" "$SETS/Kaputt.dia"
truncate -s 20000 "$SETS/Kaputt.dia"

start_x 1024x768
returning_user
# The status lines are read over the accessibility bus, as a screen reader reads them.
start_accessibility
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
read -r wx wy ww wh <<<"$(window_geometry "$id")"
sleep 0.5

# Window-relative places (pixels at 96 dpi): the question box from (0,184), the answer
# box from (408,184), the navigation buttons on row y=143, the status line at y=32..50.
Q_X=60 Q_Y=300 A_X=500 A_Y=300
NAV_Y=143 FIRST_X=340 PREV_X=388 NEXT_X=436 LAST_X=484

rgb_at() { pixel "$1" $((wx + $2)) $((wy + $3)); }
# True when the colour is close to the given one ("r,g,b").
near() {
    local IFS=,
    read -r r g b <<<"$1"
    read -r er eg eb <<<"$2"
    ((${r#-} - er < 40 && er - r < 40 && g - eg < 40 && eg - g < 40 && b - eb < 40 && eb - b < 40))
}
expect_boxes() {
    local img=$1 left=$2 right=$3 what=$4 got
    got=$(rgb_at "$img" $Q_X $Q_Y)
    near "$got" "$left" || fail "$what: question box shows $got, not $left"
    if [ -n "$right" ]; then
        got=$(rgb_at "$img" $A_X $A_Y)
        near "$got" "$right" || fail "$what: answer box shows $got, not $right"
    fi
}
status_of() { convert "$1" -crop "560x20+$((wx + 6))+$((wy + 32))" +repage -colorspace Gray -format '%#' info:; }

open_dialog() {
    click_at "$id" 40 15
    dialog=$(wait_window "DiaShow laden" 10) || fail "the open dialog did not appear"
    sleep 0.5
}
choose() {
    open_dialog
    # The dialog's file-name field has the focus: type the path and confirm.
    KEY_X=200 KEY_Y=200 type_text "$dialog" "$1"
    KEY_X=200 KEY_Y=200 press_keys "$dialog" Return
    wait_no_window "DiaShow laden" 10 || fail "the open dialog stayed open"
    sleep 0.7
}

before=$(shot before-load)
empty_status=$(status_of "$before")

log "load Tiere.dia through the dialog"
choose "$SETS/Tiere.dia"
img=$(shot loaded)
expect_boxes "$img" 255,0,0 "" "after the load"
expect_label " Diaserie Tiere.dia enthält 2 Fragen, 2 Antworten, 2 Frage-Antwort-Kombinationen"
expect_label " Frage wird gezeigt: 1 von 6"
[ "$(status_of "$img")" != "$empty_status" ] || fail "the status line did not change"
loaded_status=$(status_of "$img")
# The program's own extraction folder, wherever its data folder lies under XDG_DATA_HOME.
EXTRACT_DIR=$(dirname "$(find "$XDG_DATA_HOME" -path '*/Diatemp/000002_Beidseitig.jpg' | head -n1)")
[ -f "$EXTRACT_DIR/000002_Beidseitig.jpg" ] || fail "the deck was not extracted"

log "step with the four buttons"
click_at "$id" $NEXT_X $NAV_Y; sleep 0.3
expect_boxes "$(shot next-1)" 255,0,0 0,255,0 "next to answer 1"
click_at "$id" $NEXT_X $NAV_Y; sleep 0.3
img=$(shot next-2)
expect_boxes "$img" 255,255,0 "" "next skips the combined picture to question 2"
expect_label " Frage wird gezeigt: 4 von 6"
near "$(rgb_at "$img" $A_X $A_Y)" 0,255,0 && fail "the answer box is still shown with question 2"
click_at "$id" $NEXT_X $NAV_Y; sleep 0.3
expect_boxes "$(shot next-3)" 255,255,0 255,0,255 "next to answer 2"
click_at "$id" $NEXT_X $NAV_Y; sleep 0.3
expect_boxes "$(shot next-4)" 255,255,0 255,0,255 "next at the end does nothing"
click_at "$id" $LAST_X $NAV_Y; sleep 0.3
expect_boxes "$(shot last)" 255,255,0 255,0,255 "last stops before the combined picture"
expect_label "Antwort wird gezeigt: 5 von 6"
click_at "$id" $PREV_X $NAV_Y; sleep 0.3
expect_boxes "$(shot previous)" 255,255,0 "" "previous to question 2"
click_at "$id" $PREV_X $NAV_Y; sleep 0.3
expect_boxes "$(shot previous-2)" 255,0,0 0,255,0 "previous skips back to answer 1"
click_at "$id" $FIRST_X $NAV_Y; sleep 0.3
expect_boxes "$(shot first)" 255,0,0 "" "first"

log "the dialog starts in the deck's folder next time, and cancelling keeps the deck"
[ "$(get_setting Einstellung Pfad)" = "$SETS/" ] || fail "Pfad is '$(get_setting Einstellung Pfad)'"
[ "$(get_setting Einstellung letzte_Datei)" = Tiere.dia ] || fail "letzte_Datei not stored"
open_dialog
KEY_X=200 KEY_Y=200 press_keys "$dialog" Escape
wait_no_window "DiaShow laden" 10 || fail "the dialog did not close on Escape"
sleep 0.5
img=$(shot cancelled)
expect_boxes "$img" 255,0,0 "" "after cancelling"
[ "$(status_of "$img")" = "$loaded_status" ] || fail "cancelling changed the status line"
[ -f "$EXTRACT_DIR/000001__Frage.jpg" ] || fail "cancelling touched the extraction folder"

log "a damaged archive is refused"
choose "$SETS/Kaputt.dia"
msg=$(wait_window "Brisolo" 10) || fail "no message for the damaged archive"
shot refused >/dev/null
expect_label "Ungültiges Zip-File!"
KEY_X=20 KEY_Y=20 press_keys "$msg" Return
wait_no_window "Brisolo" 5 || fail "the message did not close"
sleep 0.5
img=$(shot empty-deck)
[ -z "$(ls -A "$EXTRACT_DIR")" ] || fail "the refused archive left files: $(ls -A "$EXTRACT_DIR")"
near "$(rgb_at "$img" $Q_X $Q_Y)" 255,0,0 && fail "the preview still shows the deleted deck"
[ "$(status_of "$img")" != "$loaded_status" ] || fail "the status line still names the old deck"
expect_label "keine Voxtrel-Dias geladen"
[ "$(get_setting Einstellung letzte_Datei)" = Kaputt.dia ] || fail "the refused file is not the last file"

close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"
log "ok"
