#!/usr/bin/env bash
# A show from start to end as a user sees it: the full-screen window with the first picture
# centred on the background colour, the next picture after the interval, Esc back to the
# main window; a second show ended by a click.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

returning_user
# Question then answer, every 3 seconds, no reveals, on a dark blue background (0x00BBGGRR).
set_setting Einstellung Fragen 3
set_setting Einstellung Intervall 3
set_setting Einstellung Effektaktiv aus
set_setting Einstellung Zufall aus
set_setting Einstellung Farbe $((0x802010))
set_setting Hinweis1 aktiv aus

convert -size 320x240 xc:'#e01010' "$EXTRACT_DIR/000001__Frage.jpg"
convert -size 320x240 xc:'#10e010' "$EXTRACT_DIR/000001_Antwort.jpg"
convert -size 200x100 xc:'#f0f0f0' "$EXTRACT_DIR/000002__Frage.jpg"

start_x 1024x768
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"

# near "r,g,b" R G B: every channel within 40 of the wanted one (JPEG is not exact).
near() {
    local r g b
    IFS=, read -r r g b <<<"$1"
    local d
    for d in $((r - $2)) $((g - $3)) $((b - $4)); do ((d < 40 && d > -40)) || return 1; done
}

click_at "$main_id" 649 142  # "Diashow starten"
show_id=$(wait_window backform 10) || fail "show window did not open"
wait_no_window "Brisolo V.2.0.0" 5 || fail "main window stayed visible during the show"
read -r x y w h < <(window_geometry "$show_id")
log "show window at $x $y ${w}x$h"
[ "$x $y $w $h" = "0 0 1024 768" ] || fail "show window does not cover the screen: $x $y $w $h"

sleep 0.5
img=$(shot question)
# 320 x 240 centred on 1024 x 768: left 352, top 264.
near "$(pixel "$img" 512 384)" 224 16 16 || fail "no question picture in the middle: $(pixel "$img" 512 384)"
near "$(pixel "$img" 353 265)" 224 16 16 || fail "question does not start at 352,264"
near "$(pixel "$img" 670 502)" 224 16 16 || fail "question does not reach 671,503"
[ "$(pixel "$img" 351 384)" = "16,32,128" ] || fail "background left of the picture: $(pixel "$img" 351 384)"
[ "$(pixel "$img" 512 504)" = "16,32,128" ] || fail "background below the picture: $(pixel "$img" 512 504)"
[ "$(pixel "$img" 0 0)" = "16,32,128" ] || fail "background in the corner: $(pixel "$img" 0 0)"
[ "$(colours_in "$img" 1024x264+0+0)" = 1 ] || fail "the band above the picture is not plain background"

# The answer comes one interval after the opening.
deadline=$((SECONDS + 8))
while :; do
    img=$(shot answer)
    near "$(pixel "$img" 512 384)" 16 224 16 && break
    ((SECONDS < deadline)) || fail "the answer did not follow: $(pixel "$img" 512 384)"
    sleep 0.3
done
[ "$(pixel "$img" 0 0)" = "16,32,128" ] || fail "background changed with the answer"

KEY_X=10 KEY_Y=10 press_keys "$show_id" a  # other keys do nothing
sleep 0.3
xdotool search --onlyvisible --name '^backform$' >/dev/null || fail "a letter key ended the show"
KEY_X=10 KEY_Y=10 press_keys "$show_id" Escape
wait_no_window backform 10 || fail "Esc did not end the show"
main_id=$(wait_main_window 10) || fail "main window did not come back after Esc"
log "Esc ended the show"

# A second show starts at the first card again and ends with a click.
click_at "$main_id" 649 142
show_id=$(wait_window backform 10) || fail "second show did not open"
sleep 0.5
img=$(shot second)
near "$(pixel "$img" 512 384)" 224 16 16 || fail "second show does not start at the first card"
click_at "$show_id" 100 100
wait_no_window backform 10 || fail "a click did not end the show"
wait_main_window 10 >/dev/null || fail "main window did not come back after the click"
kill -0 "$BRISOLO_PID" || fail "the program ended with the show"
log "ok"
