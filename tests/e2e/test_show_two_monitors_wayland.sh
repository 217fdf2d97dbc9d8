#!/usr/bin/env bash
# A show on a Wayland compositor with a second monitor beside the first, of another size and
# scaled by 2: the show covers exactly the monitor the main window stands on, with the picture
# centred there at that monitor's scale, while the other monitor keeps showing the desktop.
# The compositor maps the main window on the monitor under the pointer, at the start and again
# when a show ends; the pointer is moved there as a person moves the mouse. Weston 10 sends no
# wl_surface.leave to a window dragged off a monitor (its own demo clients get none either):
# after a drag the program is told the window is on both, and Qt takes the one it came from;
# so this test moves the pointer, not the window.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"
source "$BRISOLO_SOURCE/tests/e2e/two_monitors.sh"

# Beside a projector at scale 1, a fine screen that the compositor scales by 2, as Debian's
# desktops do on such a screen (800 x 600 to the programs): the show fills it in its own pixels.
second=1600x1200+1920+0
monitors=("$first" "$second")
start_wayland_monitors "$first" "$second@2"
# The compositor opens a new window on the monitor under the pointer.
xdotool mousemove 2720 600
DISPLAY='' start_brisolo

# Where the main window stands on the screen: every pixel of the monitors that is not the
# desktop, but for the pointer's picture. Waits until the window is up.
main_window_box() {
    local deadline=$((SECONDS + 20)) img px py box bw bh m args
    while :; do
        img=$(shot main)
        read -r px py < <(xdotool getmouselocation --shell |
            awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
        args=()
        for m in "${monitors[@]}"; do
            args+=(\( "$img" -crop "$m" \) -geometry "+${m#*+}" -composite)
        done
        # The pointer's picture is 24 pixels or less, from its tip down and to the right, twice
        # that at scale 2.
        args+=(-fill "$DESKTOP_COLOUR"
            -draw "rectangle $((px - 16)),$((py - 16)) $((px + 64)),$((py + 64))")
        box=$(white_box -size "$(identify -format %wx%h "$img")" "xc:$DESKTOP_COLOUR" "${args[@]}" \
            -alpha off -transparent "$DESKTOP_COLOUR" -alpha extract)
        # The window's contents are 778 x 456, its frame a few pixels more, all twice that at
        # scale 2; anything else is the compositor still starting or a show still ending.
        IFS='x+' read -r bw bh _ <<<"$box"
        ((bw >= 778 && bw <= 800 && bh >= 456 && bh <= 500)) && break
        ((bw >= 2 * 778 && bw <= 2 * 800 && bh >= 2 * 456 && bh <= 2 * 500)) && break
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

# Starts the show with F5 and checks it against the monitor WxH+X+Y at the compositor's scale
# there; then moves the pointer to (x, y) and ends the show with Esc.
show_on() {
    local name=$1 monitor=$2 scale=$3 px=$4 py=$5 w h x y img deadline
    xdotool key F5
    expect_show_on "$name" "$monitor" "$scale"
    xdotool mousemove "$px" "$py" sleep 0.1 key Escape
    IFS='x+' read -r w h x y <<<"$monitor"
    deadline=$((SECONDS + 10))
    until img=$(shot "$name-ended") &&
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
show_on second "$second" 2 960 540
# The compositor maps the main window again on the monitor the pointer went to.
main_window_on "$first"
show_on first "$first" 1 2720 600
main_window_on "$second"
show_on second-again "$second" 2 2720 600
log "ok"
