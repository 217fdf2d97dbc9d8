#!/usr/bin/env bash
# The preview boxes show whole cards: a card larger than its box is scaled down to fit
# it from the top-left corner, a smaller one stands at its own size, the rest of the box,
# and the combined box beside it, is plain background, and an EXIF-turned photo is upright.
source "$(dirname "$0")/lib.sh"

# Window-relative places (pixels at 96 dpi): the question box at (0,184), the answer box
# at (408,184), both 368 x 252; the "next" button at (436,143).
BOX_Y=184 BOX_W=368 BOX_H=252 ANSWER_X=408 NEXT_X=436 NAV_Y=143

below() { python3 -c "import sys; sys.exit(0 if float('$1') < float('$2') else 1)"; }
plain() { [ "$(colours_in "$1" "$2")" = 1 ]; }

# Starts the program over a prepared extraction folder and waits for its window.
start_over_deck() {
    start_brisolo
    id=$(wait_main_window) || fail "the main window did not appear"
    read -r wx wy _ _ <<<"$(window_geometry "$id")"
    sleep 2
}
at() { echo "$1x$2+$((wx + $3))+$((wy + $4))"; }

start_x 1024x768

log "the shipped Graffiti deck: the first question fills its box whole"
returning_user graffiti
(cd "$EXTRACT_DIR" && unzip -q "$BRISOLO_BUILD/share/brisolo/Dias/Graffiti.dia")
card="$EXTRACT_DIR/000001__Frage.jpg"
[ "$(identify -format %wx%h "$card")" = 800x600 ] || fail "the first card is not 800 x 600"
start_over_deck
img=$(shot graffiti)
d=$(preview_distance "$img" 0 $BOX_Y "$card")
log "question box against the card scaled to 336 x 252: distance $d"
below "$d" 0.04 || fail "the question box does not show the whole card (distance $d)"
# The old corner view, for scale: the card's top-left 336 x 252 unscaled is far off.
convert "$card" -crop 336x252+0+0 +repage "$E2E_SCRATCH/corner.png"
corner=$(preview_distance "$img" 0 $BOX_Y "$E2E_SCRATCH/corner.png")
below 0.1 "$corner" || fail "the test cannot tell a corner from the whole card ($corner)"
plain "$img" "$(at 32 $BOX_H 336 $BOX_Y)" || fail "the question box's rest is not plain"
plain "$img" "$(at 408 $BOX_H $BOX_W $BOX_Y)" ||
    fail "the placeholder shows beside the question picture"
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"

log "a 4000 x 3000 question and a 100 x 80 answer show whole"
returning_user photos
big="$E2E_SCRATCH/big.jpg" small="$E2E_SCRATCH/small.jpg"
# Four quadrants and a frame: cut or misplaced, the preview would differ at once.
convert -size 2000x1500 xc:'#c03020' xc:'#2060c0' +append \
    \( -size 2000x1500 xc:'#20a040' xc:'#e0c020' +append \) -append \
    -bordercolor white -border 0 -stroke black -strokewidth 60 -fill none \
    -draw 'rectangle 30,30 3969,2969' -quality 92 "$big"
convert -size 100x80 gradient:'#ff00ff-#00ffff' -quality 95 "$small"
cp "$big" "$EXTRACT_DIR/000001__Frage.jpg"
cp "$small" "$EXTRACT_DIR/000001_Antwort.jpg"
start_over_deck
click_at "$id" $NEXT_X $NAV_Y
sleep 1
img=$(shot photos)
d=$(preview_distance "$img" 0 $BOX_Y "$big")
log "4000 x 3000 in the question box: distance $d"
below "$d" 0.04 || fail "the 4000 x 3000 picture does not show whole (distance $d)"
d=$(preview_distance "$img" $ANSWER_X $BOX_Y "$small")
log "100 x 80 in the answer box, unscaled: distance $d"
below "$d" 0.02 || fail "the 100 x 80 picture does not stand at its own size (distance $d)"
plain "$img" "$(at 268 $BOX_H $((ANSWER_X + 100)) $BOX_Y)" ||
    fail "the answer box's rest is not plain"
plain "$img" "$(at 100 172 $ANSWER_X $((BOX_Y + 80)))" || fail "the answer box's rest is not plain"
plain "$img" "$(at 72 $BOX_H 336 $BOX_Y)" || fail "something shows between the boxes"
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"

log "a phone photo stored on its side stands upright"
returning_user turned
# Upright it is 200 x 300, red above blue; stored turned left, with EXIF orientation 6.
convert -size 150x200 xc:red xc:blue +append -quality 95 "$E2E_SCRATCH/side.jpg"
python3 "$BRISOLO_SOURCE/tests/e2e/with_orientation.py" "$E2E_SCRATCH/side.jpg" \
    "$EXTRACT_DIR/000001__Frage.jpg" 6
start_over_deck
img=$(shot turned)
# 200 x 300 scaled to the box's height: 168 x 252.
near_rgb() {
    local IFS=,
    read -r r g b <<<"$1"
    read -r er eg eb <<<"$2"
    ((${r#-} - er < 40 && er - r < 40 && g - eg < 40 && eg - g < 40 && b - eb < 40 && eb - b < 40))
}
top=$(pixel "$img" $((wx + 84)) $((wy + BOX_Y + 60)))
bottom=$(pixel "$img" $((wx + 84)) $((wy + BOX_Y + 190)))
near_rgb "$top" 255,0,0 || fail "the upper half of the turned photo is $top, not red"
near_rgb "$bottom" 0,0,255 || fail "the lower half of the turned photo is $bottom, not blue"
plain "$img" "$(at 200 $BOX_H 168 $BOX_Y)" || fail "the turned photo is wider than 168 pixels"
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"
log "ok"
