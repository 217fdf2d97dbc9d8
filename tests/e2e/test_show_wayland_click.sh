#!/usr/bin/env bash
# On Wayland a reveal is drawn on a surface of the show's own laid over the window: a click
# on the picture while a reveal runs must still reach the show and end it, as a click does on
# X11. Weston runs with its X11 backend, whose pointer xdotool moves as a person moves the
# mouse (its headless backend has no pointer).
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"
# The show names the way its reveals take.
export QT_LOGGING_RULES="brisolo.show.debug=true"

returning_user
set_setting Einstellung Fragen 3  # question, then answer
set_setting Einstellung Intervall 3
set_setting Einstellung Effektaktiv an
set_setting Einstellung Effekt 1  # "Pixel": the longest reveal over the whole picture
set_setting Einstellung Zufall aus
set_setting Hinweis1 aktiv aus
red='#e01010' green='#10e010'
convert -size 1920x1080 "xc:$red" "$EXTRACT_DIR/000001__Frage.jpg"
convert -size 1920x1080 "xc:$green" "$EXTRACT_DIR/000001_Antwort.jpg"
all=$((1920 * 1080))

start_wayland_monitors 1920x1080+0+0
xdotool mousemove 960 540
DISPLAY='' start_brisolo

# The main window is up once the screen is more than the desktop; it has the keyboard.
deadline=$((SECONDS + 20))
until (($(pixels_of "$(shot main)" "$DESKTOP_COLOUR") < all)); do
    program_running
    ((SECONDS < deadline)) || fail "the main window did not appear"
    sleep 0.1
done
sleep 0.5
xdotool key F5

# The answer's reveal is under way once a shot holds both pictures: the click goes then.
deadline=$((SECONDS + 20))
while :; do
    img=$(shot reveal)
    reds=$(pixels_of "$img" "$red")
    greens=$(pixels_of "$img" "$green")
    ((reds > 0 && greens > 0)) && break
    program_running
    ((SECONDS < deadline)) || fail "no shot caught the reveal from question to answer ($img)"
done
xdotool click 1

# The show ends: the screen is no longer all picture, and the program goes on.
deadline=$((SECONDS + 5))
until img=$(shot ended) &&
    (($(pixels_of "$img" "$red") + $(pixels_of "$img" "$green") < all / 2)); do
    ((SECONDS < deadline)) || fail "a click during the reveal did not end the show ($img)"
    sleep 0.1
done
program_running
grep -q "reveals reach the screen by Wayland: a subsurface" "$E2E_SCRATCH/brisolo.log" ||
    fail "the reveal did not take the show's own surface: $(grep reveals "$E2E_SCRATCH/brisolo.log")"
log "ok: the click during the reveal ended the show"
