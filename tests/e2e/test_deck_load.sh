#!/usr/bin/env bash
# A person loads decks through the real open dialog: the status line and the first
# preview appear, the four buttons step through the cards, and a cancelled dialog leaves
# the deck as it was. A damaged archive, one too large for the disk and one with a name
# clash each get their own message and leave the loaded deck, its previews and its stored
# settings as they were; a program killed halfway through a load leaves no staging folder
# and a whole deck behind.
#
# The test runs in a mount namespace of its own, where the data folder can be a small tmpfs.
if [ -z "${BRISOLO_E2E_OWN_MOUNTS:-}" ] && unshare -m --propagation private true 2>/dev/null; then
    BRISOLO_E2E_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

SETS="$E2E_SCRATCH/Saetze"
mkdir -p "$SETS"
make_deck "$SETS/Tiere.dia" \
    000001__Frage.jpg=red 000001_Antwort.jpg=lime 000001_Beidseitig.jpg=blue \
    000002__Frage.jpg=yellow 000002_Antwort.jpg=magenta 000002_Beidseitig.jpg=cyan
cp "$SETS/Tiere.dia" "$SETS/Kaputt.dia"
truncate -s 20000 "$SETS/Kaputt.dia"

# A deck whose members cannot lie side by side in a folder: "bilder" as file and as folder.
python3 - "$SETS/Doppelt.dia" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("000001__Frage.jpg", b"q")
    z.writestr("bilder", b"eine Datei")
    z.writestr("bilder/000002__Frage.jpg", b"q")
PY
# Pictures do not compress: 4 MB of noise needs 4 MB on the disk.
mkdir -p "$E2E_SCRATCH/gross"
head -c 4000000 /dev/urandom >"$E2E_SCRATCH/gross/000001__Frage.jpg"
(cd "$E2E_SCRATCH/gross" && zip -q -0 -X "$SETS/Gross.dia" 000001__Frage.jpg)

start_x 1024x768
returning_user
SMALL_DISK=
if [ -n "${BRISOLO_E2E_OWN_MOUNTS:-}" ] && mount -t tmpfs -o size=3m brisolo-e2e "$DATA_DIR"; then
    SMALL_DISK=1
    mkdir -p "$EXTRACT_DIR"
else
    log "SKIP the full-disk case: no mount namespace for a small tmpfs data folder here"
fi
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

# After a refused load: the deck of Tiere.dia is still there, on screen and on disk.
expect_old_deck() {
    local what=$1 img
    img=$(shot "after-$what")
    expect_boxes "$img" 255,0,0 "" "after $what"
    [ "$(status_of "$img")" = "$loaded_status" ] || fail "$what changed the status line"
    expect_label " Diaserie Tiere.dia enthält 2 Fragen, 2 Antworten, 2 Frage-Antwort-Kombinationen"
    expect_label " Frage wird gezeigt: 1 von 6"
    [ "$(get_setting Einstellung Pfad)" = "$SETS/" ] || fail "$what: Pfad is '$(get_setting Einstellung Pfad)'"
    [ "$(get_setting Einstellung letzte_Datei)" = Tiere.dia ] ||
        fail "$what: letzte_Datei is '$(get_setting Einstellung letzte_Datei)'"
    [ "$(ls "$EXTRACT_DIR" | tr '\n' ' ')" = "$old_files" ] ||
        fail "$what: the extraction folder holds $(ls -A "$EXTRACT_DIR" | tr '\n' ' ')"
    [ -z "$(ls -A "$DATA_DIR" | grep -v '^Diatemp$' || true)" ] ||
        fail "$what left $(ls -A "$DATA_DIR" | tr '\n' ' ') in the data folder"
    cmp -s "$EXTRACT_DIR/000002_Beidseitig.jpg" "$E2E_SCRATCH/deck-Tiere/000002_Beidseitig.jpg" ||
        fail "$what changed a picture of the old deck"
}
# Chooses an archive that is refused; the message box must say exactly this.
refused() {
    local archive=$1 text=$2 what=$3
    log "$what is refused and keeps the deck"
    choose "$archive"
    msg=$(wait_window "Brisolo" 10) || fail "no message for $what"
    shot "message-$what" >/dev/null
    expect_label "$text"
    # A long load shows a progress dialog; it must be gone once the message tells the outcome.
    ! labels 2 2>/dev/null | grep -qxF "DiaShow wird geladen …" ||
        fail "the progress dialog stands beside the message for $what"
    KEY_X=20 KEY_Y=20 press_keys "$msg" Return
    wait_no_window "Brisolo" 5 || fail "the message did not close"
    sleep 0.5
    expect_old_deck "$what"
}
old_files=$(ls "$EXTRACT_DIR" | tr '\n' ' ')

refused "$SETS/Kaputt.dia" "Ungültiges Zip-File!" damaged
refused "$SETS/Doppelt.dia" \
    "Die Diaserie lässt sich nicht entpacken: Der Name „bilder/000002__Frage.jpg“ kommt mehrfach vor oder ist zugleich Datei und Ordner." \
    name-clash
# The message about a full disk, as the program words the sizes.
no_space_text() {
    python3 - "$1" "$2" <<'PY'
import sys
def size(n):
    for unit, div in (("GB", 10**9), ("MB", 10**6), ("KB", 10**3)):
        if n >= div:
            t = (n * 10 + div // 2) // div
            return f"{t // 10},{t % 10} {unit}"
    return f"{n} Bytes"
needed, free = map(int, sys.argv[1:])
if needed <= free:
    print(f"Nicht genug freier Speicherplatz für die Diaserie: Ihre Dateien belegen mehr als die {size(free)}, die frei waren (ihre Daten allein: {size(needed)}).")
else:
    print(f"Nicht genug freier Speicherplatz für die Diaserie: Sie braucht {size(needed)}, frei sind nur {size(free)}.")
PY
}
if [ -n "$SMALL_DISK" ]; then
    free=$(df -B1 --output=avail "$DATA_DIR" | tail -n1 | tr -d ' ')
    refused "$SETS/Gross.dia" "$(no_space_text 4000000 "$free")" full-disk
    # Fits by its sizes, not by the blocks its 600 small files take: the disk fills during
    # the write itself.
    python3 - "$SETS/Viele.dia" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(600):
        z.writestr(f"{i:06d}__Frage.jpg", os.urandom(4100))
PY
    free=$(df -B1 --output=avail "$DATA_DIR" | tail -n1 | tr -d ' ')
    ((600 * 4100 < free)) || fail "the small disk is smaller than this test assumes"
    refused "$SETS/Viele.dia" "$(no_space_text $((600 * 4100)) "$free")" disk-fills-while-writing
fi

close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"

log "a program killed during a load leaves a whole deck and no staging folder"
# A large deck on the ordinary disk, so that its extraction takes a moment.
new_user killed
mkdir -p "$(dirname "$SETTINGS_FILE")" "$EXTRACT_DIR"
set_setting Neuinstall neu 1
set_setting Einstellung Update aus
set_setting Einstellung Pfad "$SETS/"
cp "$E2E_SCRATCH/deck-Tiere/"* "$EXTRACT_DIR/"
set_setting Einstellung letzte_Datei Tiere.dia
mkdir -p "$E2E_SCRATCH/lang"
for i in 1 2 3 4 5 6; do
    head -c 40000000 /dev/urandom >"$E2E_SCRATCH/lang/00000${i}__Frage.jpg"
done
(cd "$E2E_SCRATCH/lang" && zip -q -0 -X "$E2E_SCRATCH/Lang.dia" -- *)
rm -rf "$E2E_SCRATCH/lang"
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
open_dialog
KEY_X=200 KEY_Y=200 type_text "$dialog" "$E2E_SCRATCH/Lang.dia"
KEY_X=200 KEY_Y=200 press_keys "$dialog" Return
killed=
for _ in $(seq 1 1000); do
    if compgen -G "$DATA_DIR/.Diatemp-*/0*" >/dev/null; then
        kill -KILL "$BRISOLO_PID"
        killed=1
        break
    fi
    sleep 0.01
done
wait "$BRISOLO_PID" 2>/dev/null || true
[ -n "$killed" ] || fail "the extraction was never seen under way"
compgen -G "$DATA_DIR/.Diatemp-*" >/dev/null || fail "the kill came too late to test anything"
start_brisolo
id=$(wait_main_window) || fail "the main window did not come back after the kill"
# The leftover goes beside the window, within moments.
for _ in $(seq 1 50); do
    [ -z "$(ls -A "$DATA_DIR" | grep -v '^Diatemp$' || true)" ] && break
    sleep 0.1
done
[ -z "$(ls -A "$DATA_DIR" | grep -v '^Diatemp$' || true)" ] ||
    fail "after the restart the data folder holds $(ls -A "$DATA_DIR" | tr '\n' ' ')"
now=$(ls "$EXTRACT_DIR" | tr '\n' ' ')
if [ "$now" = "$old_files" ]; then
    for f in "$E2E_SCRATCH/deck-Tiere/"*; do
        cmp -s "$f" "$EXTRACT_DIR/$(basename "$f")" || fail "the old deck is no longer whole"
    done
    expect_label " Diaserie Tiere.dia enthält 2 Fragen, 2 Antworten, 2 Frage-Antwort-Kombinationen"
elif [ "$now" != "000001__Frage.jpg 000002__Frage.jpg 000003__Frage.jpg 000004__Frage.jpg 000005__Frage.jpg 000006__Frage.jpg " ]; then
    fail "after the kill the extraction folder holds a mixture: $now"
fi
shot after-kill >/dev/null
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"
log "ok"
