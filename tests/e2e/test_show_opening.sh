#!/usr/bin/env bash
# The opening of a show as a user sees it. With reveals on, the show window stands on the
# screen in its background colour at once and the first picture's reveal is seen as it
# runs; with reveals off, the first picture is there whenever the window is.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# red_share SHOT: the share (0..1) of the question picture's area (480 x 360 at 272,204)
# that shows the picture's red.
red_share() {
    convert "$1" -crop 480x360+272+204 +repage -fx 'r>0.6 && g<0.3 ? 1 : 0' \
        -colorspace Gray -format '%[fx:mean]' info:
}

prepare_user() {
    returning_user "$1"
    set_setting Einstellung Fragen 0
    set_setting Einstellung Intervall 10
    set_setting Einstellung Effektaktiv "$2"
    set_setting Einstellung Effekt 3  # "Vorhang": opens from the middle to both sides
    set_setting Hinweis1 aktiv aus
    convert -size 480x360 xc:'#e01010' "$EXTRACT_DIR/000001__Frage.jpg"
}

start_x 1024x768

# --- reveals on
prepare_user reveals an
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"
# "Diashow starten" acts when the button is released; the time counts from just before.
xdotool mousemove --window "$main_id" 649 142 sleep 0.05 mousedown 1
clicked=$(now_ms)
xdotool mouseup 1

# The first screenshot that shows the show window shows its colour and not yet the whole
# picture: the window stood on the screen before the reveal drew. Later ones see the reveal
# part-way. How soon all this comes is the step benchmark's business; the screenshots are
# looked at afterwards, so they follow each other closely.
times=()
while :; do
    taken=$(now_ms)
    ((taken - clicked <= 3000 && ${#times[@]} < 400)) || break
    shot "early-${#times[@]}" >/dev/null
    times+=($((taken - clicked)))
done
blank_after=""
partly=""
for i in "${!times[@]}"; do
    img="$E2E_SHOTS/early-$i.png"
    [ "$(pixel "$img" 10 10)" = "0,64,64" ] || continue
    share=$(red_share "$img")
    if [ -z "$blank_after" ]; then
        awk -v s="$share" 'BEGIN { exit !(s < 0.95) }' ||
            fail "the show window first seen ${times[$i]} ms after the click held the whole picture"
        blank_after=${times[$i]}
    fi
    if awk -v s="$share" 'BEGIN { exit !(s > 0.05 && s < 0.95) }'; then
        partly=$share
        break
    fi
done
[ -n "$blank_after" ] ||
    fail "none of the screenshots up to ${times[-1]} ms after the click shows the show window"
log "show window on screen, the picture not yet whole, $blank_after ms after the click"
[ -n "$partly" ] || fail "no screenshot shows the first picture partly revealed"
log "first picture seen $partly revealed"
sleep 2
share=$(red_share "$(shot revealed)")
awk -v s="$share" 'BEGIN { exit !(s > 0.99) }' || fail "the first picture is not whole: $share"
show_id=$(wait_window backform 2) || fail "show window is gone"
KEY_X=10 KEY_Y=10 press_keys "$show_id" Escape
wait_no_window backform 10 || fail "Esc did not end the show"
close_window "$main_id"
wait_exit "$BRISOLO_PID" 20 || fail "the program did not end"

# --- reveals off: never the window's background where the picture belongs
prepare_user plain aus
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"
xdotool mousemove --window "$main_id" 649 142 sleep 0.05 click 1
seen=0
deadline=$(($(now_ms) + 1500))
n=0
while (($(now_ms) < deadline)); do
    img=$(shot "plain-$n")
    n=$((n + 1))
    [ "$(pixel "$img" 10 10)" = "0,64,64" ] || continue
    seen=$((seen + 1))
    share=$(red_share "$img")
    awk -v s="$share" 'BEGIN { exit !(s > 0.99) }' ||
        fail "the show window stood without its first picture ($share of it shown)"
done
((seen > 0)) || fail "the show window never came up"
log "first picture whole in all $seen screenshots of the show window"
log "ok"
