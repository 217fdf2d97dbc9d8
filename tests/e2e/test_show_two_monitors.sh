#!/usr/bin/env bash
# A show with a second monitor beside the first, of another size (a projector): the show
# covers exactly the monitor the main window stands on, wherever the user moved it, with the
# picture centred there, and the other monitor keeps showing the desktop; also on a projector
# plugged in while the program runs.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"
source "$BRISOLO_SOURCE/tests/e2e/two_monitors.sh"

# A second monitor of another size, its bottom edge in line with the first's: its top is not
# the screen's.
second=1280x1024+1920+56
monitors=("$first" "$second")
start_x_monitors "${monitors[@]}"
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"

# Moves the main window with its top-left corner to (x, y) and starts the show there, by the
# button or by F5; checks the show against the monitor WxH+X+Y and ends it with Esc.
show_on() {
    local name=$1 mx=$2 my=$3 how=$4 monitor=$5
    xdotool windowmove --sync "$main_id" "$mx" "$my"
    read -r x y w h < <(window_geometry "$main_id")
    [ "$x $y" = "$mx $my" ] || fail "$name: the main window stands at $x $y, not at $mx $my"
    if [ "$how" = F5 ]; then
        xdotool mousemove --window "$main_id" 400 300 sleep 0.05
        xdotool windowfocus --sync "$main_id"
        xdotool key F5
    else
        click_at "$main_id" 649 142  # "Diashow starten"
    fi
    local show_id
    show_id=$(wait_window backform 10) || fail "$name: the show did not open"
    read -r x y w h < <(window_geometry "$show_id")
    [ "${w}x$h+$x+$y" = "$monitor" ] ||
        fail "$name: the show window is ${w}x$h+$x+$y, not the monitor $monitor"

    expect_show_on "$name" "$monitor"

    KEY_X=10 KEY_Y=10 press_keys "$show_id" Escape
    wait_no_window backform 10 || fail "$name: Esc did not end the show"
    main_id=$(wait_main_window 10) || fail "$name: the main window did not come back"
    read -r x y w h < <(window_geometry "$main_id")
    [ "$x $y" = "$mx $my" ] || fail "$name: the main window came back at $x $y, not at $mx $my"
}

# name, main window's corner, how the show starts, the monitor it must cover
show_on second 2100 200 button "$second"
show_on first 100 300 F5 "$first"
show_on mostly-second 1620 100 F5 "$second"  # 300 of its 778 pixels on the first
show_on mostly-first 1400 500 button "$first" # 258 on the second

# The projector is unplugged and one of another size plugged in while the program runs.
xrandr --delmonitor M1 >/dev/null
other=1024x768+1920+0
x_monitor M1 "$other"
monitors=("$first" "$other")
show_on plugged-in 2000 100 F5 "$other"
log "ok"
