#!/usr/bin/env bash
# Question then combined picture with reveals on: the growing rectangle is used whatever
# effect is chosen, the combined picture slides left from the question's corner until it
# stands centred and stays there, and no error box comes up.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

returning_user
set_setting Einstellung Fragen 5
set_setting Einstellung Intervall 3
set_setting Einstellung Effektaktiv an
set_setting Einstellung Effekt 0  # "Kreis"
set_setting Hinweis1 aktiv aus

convert -size 480x360 xc:'#e01010' "$EXTRACT_DIR/000001__Frage.jpg"
convert -size 960x360 xc:'#10e010' "$EXTRACT_DIR/000001_Beidseitig.jpg"

start_x 1024x768
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"
click_at "$main_id" 649 142
show_id=$(wait_window backform 10) || fail "show window did not open"

is_green() { [[ $(pixel "$1" "$2" "$3") =~ ^([0-9]+),([0-9]+),([0-9]+)$ ]] &&
    ((BASH_REMATCH[1] < 60 && BASH_REMATCH[2] > 180 && BASH_REMATCH[3] < 60)); }

deadline=$((SECONDS + 10))
while :; do
    img=$(shot waiting)
    is_green "$img" 512 384 && break
    ((SECONDS < deadline)) || fail "the combined picture did not come"
    sleep 0.2
done
sleep 1.2  # the reveal itself takes about half a second
img=$(shot combined)
xdotool search --name '^FEHLER$' >/dev/null 2>&1 && fail "an error box came up"
# The question stood at 272,204. The reveal's 91 steps of 40 twips to the left would take it
# to 272 * 15 - 91 * 40 = 440 twips; it stops centred, at (1024 - 960) / 2 = 32 pixels.
is_green "$img" 33 384 || fail "combined picture does not start at x 33: $(pixel "$img" 33 384)"
is_green "$img" 990 384 || fail "combined picture does not reach x 990: $(pixel "$img" 990 384)"
is_green "$img" 500 204 || fail "combined picture does not start at y 204"
[ "$(pixel "$img" 30 384)" = "0,64,64" ] || fail "background left of it: $(pixel "$img" 30 384)"
[ "$(pixel "$img" 993 384)" = "0,64,64" ] || fail "background right of it: $(pixel "$img" 993 384)"
[ "$(pixel "$img" 500 202)" = "0,64,64" ] || fail "background above it: $(pixel "$img" 500 202)"

KEY_X=10 KEY_Y=10 press_keys "$show_id" Escape
wait_no_window backform 10 || fail "Esc did not end the show"
wait_main_window 10 >/dev/null || fail "main window did not come back"
log "ok"
