#!/usr/bin/env bash
# A library the program opens at first use is missing: hidden from the program alone, in a
# mount namespace of its own. A deck then says which library is missing (not that the archive
# is invalid), a show runs silent and afterwards says why, and the log warns of each.
# Making the namespace needs root.
source "$(dirname "$0")/lib.sh"
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "SKIP: hiding a library needs root and mount namespaces"
    exit 77
fi

# The program, started with the named library's file covered by an empty one.
hide_and_start() {
    local soname=$1 file
    shift
    file=$(readlink -f "$(ldconfig -p | awk -v n="$soname" '$1 == n { print $NF; exit }')")
    [ -f "$file" ] || fail "$soname is not installed"
    cat >"$E2E_SCRATCH/hidden.sh" <<SH
#!/bin/sh
mount --bind /dev/null "$file" && exec "$BRISOLO_BUILD/bin/brisolo" "\$@"
SH
    chmod +x "$E2E_SCRATCH/hidden.sh"
    BRISOLO_BIN="unshare" start_brisolo -m "$E2E_SCRATCH/hidden.sh" "$@"
}

# The one message box: its text as given, closed with Return.
expect_message() {
    local text=$1 what=$2 msg
    msg=$(wait_window "Brisolo" 10) || fail "no message for $what"
    shot "message-$what" >/dev/null
    expect_label "$text"
    KEY_X=20 KEY_Y=20 press_keys "$msg" Return
    wait_no_window "Brisolo" 5 || fail "the message for $what did not close"
}

start_x 1024x768
make_deck "$E2E_SCRATCH/Tiere.dia" 000001__Frage.jpg=red 000001_Antwort.jpg=lime

log "without libarchive a deck names the missing library"
returning_user archive
start_accessibility
hide_and_start libarchive.so.13 "$E2E_SCRATCH/Tiere.dia"
wait_main_window >/dev/null || fail "the main window did not appear: $(cat "$E2E_SCRATCH/brisolo.log")"
expect_message "Die Diaserie lässt sich nicht öffnen: Die Programmbibliothek „libarchive.so.13“ fehlt oder lässt sich nicht laden." archive
grep -qE 'brisolo\.deck.*cannot load libarchive\.so\.13|cannot load libarchive\.so\.13' "$E2E_SCRATCH/brisolo.log" ||
    fail "no warning in the log: $(cat "$E2E_SCRATCH/brisolo.log")"
close_window "$(wait_main_window)"
wait_exit "$BRISOLO_PID" 10 || fail "the program did not end"

log "without SDL_mixer a show runs silent and then says why, once"
# The accessibility bus of the first user serves on: the X server names that one.
returning_user sound
set_setting Einstellung Ton_F an
set_setting Einstellung Effektaktiv aus
set_setting Hinweis1 aktiv aus
convert -size 320x240 xc:'#c03030' "$EXTRACT_DIR/000001__Frage.jpg"
sox -q -n -r 44100 -c 2 "$EXTRACT_DIR/000001__Frage.wav" synth 0.5 sine 440 vol 0.3
hide_and_start libSDL2_mixer-2.0.so.0
main_id=$(wait_main_window) || fail "the main window did not appear"
for round in 1 2; do
    click_at "$main_id" 649 142
    show_id=$(wait_window backform 10) || fail "show $round did not open"
    sleep 0.5
    press_keys "$show_id" Escape
    wait_no_window backform 10 || fail "show $round stayed open after Esc"
    if [ "$round" = 1 ]; then
        expect_message "Brisolo kann keine Töne abspielen: Die Programmbibliothek „libSDL2_mixer-2.0.so.0“ fehlt oder lässt sich nicht laden." sound
    else
        ! wait_window "Brisolo" 2 >/dev/null || fail "the missing sound library was told twice"
    fi
done
grep -q 'cannot load libSDL2_mixer-2.0.so.0' "$E2E_SCRATCH/brisolo.log" ||
    fail "no warning in the log: $(cat "$E2E_SCRATCH/brisolo.log")"
echo "PASS"
