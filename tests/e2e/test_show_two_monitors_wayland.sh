#!/usr/bin/env bash
# A show on a Wayland compositor with a second monitor of another size beside the first: the
# show covers exactly the monitor the main window stands on, with the picture centred there,
# while the other monitor keeps showing the desktop. The compositor maps the main window on the
# monitor under the pointer, at the start and again when a show ends; the pointer is moved
# there as a person moves the mouse. Weston 10 sends no wl_surface.leave to a window dragged
# off a monitor (its own demo clients get none either): after a drag the program is told the
# window is on both, and Qt takes the one it came from; so this test moves the pointer, not the
# window.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"
source "$BRISOLO_SOURCE/tests/e2e/two_monitors.sh"

start_wayland_monitors "${monitors[@]}"
# The compositor opens a new window on the monitor under the pointer.
xdotool mousemove 2560 512
DISPLAY='' start_brisolo

# Where the main window stands on the screen: every pixel of the monitors that is not the
# desktop, but for the pointer's picture. Waits until the window is up.
main_window_box() {
    local deadline=$((SECONDS + 20)) img px py box bw bh m args
    while :; do
        img=$(wl_shot main) || fail "no screenshot"
        read -r px py < <(xdotool getmouselocation --shell |
            awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
        args=()
        for m in "${monitors[@]}"; do
            args+=(\( "$img" -crop "$m" \) -geometry "+${m#*+}" -composite)
        done
        # The pointer's picture is 24 pixels or less, from its tip down and to the right.
        args+=(-fill "$DESKTOP_COLOUR"
            -draw "rectangle $((px - 8)),$((py - 8)) $((px + 40)),$((py + 40))")
        box=$(white_box -size "$(identify -format %wx%h "$img")" "xc:$DESKTOP_COLOUR" "${args[@]}" \
            -fill black -opaque "$DESKTOP_COLOUR" -fill white +opaque black)
        # The window's contents are 778 x 456, its frame a few pixels more; anything else is
        # the compositor still starting or a show still ending.
        IFS='x+' read -r bw bh _ <<<"$box"
        ((bw >= 778 && bw < 900 && bh >= 456 && bh < 600)) && break
        program_running
        ((SECONDS < deadline)) || fail "the main window did not appear ($img)"
        sleep 0.1
    done
    echo "$box"
}

# True when the rectangle WxH+X+Y lies wholly on the monitor.
inside() {
    local w h x y mw mh mx my
    IFS='x+' read -r w h x y <<<"$1"
    IFS='x+' read -r mw mh mx my <<<"$2"
    ((x >= mx && y >= my && x + w <= mx + mw && y + h <= my + mh))
}

# Starts the show with F5 and checks it against the monitor WxH+X+Y; then moves the pointer
# to (x, y) and ends the show with Esc.
show_on() {
    local name=$1 monitor=$2 px=$3 py=$4 w h x y img deadline
    xdotool key F5
    expect_show_on "$name" "$monitor" wl_shot
    xdotool mousemove "$px" "$py" sleep 0.1 key Escape
    IFS='x+' read -r w h x y <<<"$monitor"
    deadline=$((SECONDS + 10))
    until img=$(wl_shot "$name-ended") &&
        (($(pixels_of "$img" "$background" "$monitor") < w * h / 2)); do
        ((SECONDS < deadline)) || fail "$name: Esc did not end the show ($img)"
        sleep 0.1
    done
}

# Fails unless the main window stands wholly on the monitor.
main_window_on() {
    local box
    box=$(main_window_box)
    inside "$box" "$1" || fail "the main window stands at $box, not on the monitor of the pointer"
}

main_window_on "$second"
show_on second "$second" 960 540
# The compositor maps the main window again on the monitor the pointer went to.
main_window_on "$first"
show_on first "$first" 2560 512
main_window_on "$second"
show_on second-again "$second" 2560 512
log "ok"
