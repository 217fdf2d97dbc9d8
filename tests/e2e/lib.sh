#!/usr/bin/env bash
# Shared steps of the end-to-end tests: a private X server, a fresh user, the real
# program, and ways to look at and drive it as a person would.
set -euo pipefail

: "${BRISOLO_BUILD:?BRISOLO_BUILD must name the build folder}"
: "${BRISOLO_SOURCE:?BRISOLO_SOURCE must name the source folder}"
BRISOLO_BIN="$BRISOLO_BUILD/bin/brisolo"
# Text drawn into test pictures names a font file: a minimal system knows no font by name.
E2E_FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

E2E_SCRATCH=$(mktemp -d /tmp/brisolo-e2e.XXXXXX)
E2E_NAME=$(basename "$0" .sh)
E2E_SHOTS="${BRISOLO_E2E_SHOTS:-$BRISOLO_BUILD/e2e-shots}/$E2E_NAME"
mkdir -p "$E2E_SHOTS"
E2E_PIDS=()
# The plain desktop that the monitors show around the windows in the tests with several.
DESKTOP_COLOUR='#C0C060'

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    # A test may have mounted a small disk below its scratch folder.
    awk -v s="$E2E_SCRATCH/" 'index($2, s) == 1 {print $2}' /proc/self/mounts |
        sort -r | xargs -r umount 2>/dev/null || true
    rm -rf "$E2E_SCRATCH"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    shot "failure" || true
    exit 1
}

log() { echo "-- $*"; }

# A fresh user: own home, settings, data and runtime folders.
new_user() {
    local name=${1:-user}
    export HOME="$E2E_SCRATCH/$name/home"
    export XDG_CONFIG_HOME="$E2E_SCRATCH/$name/config"
    export XDG_DATA_HOME="$E2E_SCRATCH/$name/data"
    export XDG_RUNTIME_DIR="$E2E_SCRATCH/$name/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    SETTINGS_FILE="$XDG_CONFIG_HOME/Brisolo/Brisolo.conf"
    DATA_DIR="$XDG_DATA_HOME/Brisolo"
    EXTRACT_DIR="$DATA_DIR/Diatemp"
    # Even a brand-new user's automatic update check must stay on this machine: the
    # update server is a port on loopback where nothing listens.
    set_setting Einstellung Updateserver "127.0.0.1:9"
}

# A user who has started Brisolo before: no first-run message, no update check.
returning_user() {
    new_user "${1:-user}"
    mkdir -p "$(dirname "$SETTINGS_FILE")" "$EXTRACT_DIR"
    set_setting Neuinstall neu 1
    set_setting Einstellung Update aus
}

# Appends "key=value" to a section of the settings file (section created when missing).
set_setting() {
    local section=$1 key=$2 value=$3
    mkdir -p "$(dirname "$SETTINGS_FILE")"
    python3 - "$SETTINGS_FILE" "$section" "$key" "$value" <<'PY'
import configparser, sys
path, section, key, value = sys.argv[1:]
c = configparser.RawConfigParser()
c.optionxform = str
c.read(path, encoding="utf-8")
if not c.has_section(section):
    c.add_section(section)
c.set(section, key, value)
with open(path, "w", encoding="utf-8") as f:
    c.write(f, space_around_delimiters=False)
PY
}

# Prints a stored value ("" when absent).
get_setting() {
    python3 - "$SETTINGS_FILE" "$1" "$2" <<'PY'
import configparser, sys
path, section, key = sys.argv[1:]
c = configparser.RawConfigParser()
c.optionxform = str
c.read(path, encoding="utf-8")
print(c.get(section, key, fallback=""))
PY
}

# Starts a private X server of the given size, with any further arguments for the server (e.g.
# "-extension MIT-SHM" for one without shared memory), and exports DISPLAY.
start_x() {
    local size=${1:-1024x768}
    shift || true
    local fifo="$E2E_SCRATCH/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$fifo" \
        >"$E2E_SCRATCH/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    local display
    read -r -t 20 display <"$fifo" || fail "Xvfb did not start"
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
}

# Starts a private X server whose one screen is split into monitors, as a laptop with a
# projector beside it, showing a plain desktop: start_x_monitors 1920x1080+0+0 1280x1024+1920+0
# ... The screen is the monitors' bounding box; each monitor becomes a screen of its own for
# the program (RandR), named M0, M1, ...
start_x_monitors() {
    command -v xrandr >/dev/null || fail "xrandr is missing (scripts/deps.sh test)"
    local m w h x y right=0 bottom=0
    for m in "$@"; do
        IFS='x+' read -r w h x y <<<"$m"
        ((x + w > right)) && right=$((x + w))
        ((y + h > bottom)) && bottom=$((y + h))
    done
    start_x "${right}x$bottom"
    xsetroot -solid "$DESKTOP_COLOUR"
    local i=0 output=screen
    for m in "$@"; do
        x_monitor "M$i" "$m" "$output"
        output=none
        i=$((i + 1))
    done
    [ "$(xrandr --listmonitors | head -n1)" = "Monitors: $#" ] ||
        fail "the X server has not the monitors asked for: $(xrandr --listmonitors | tr '\n' '|')"
}

# Sets up (or replaces) the monitor NAME at WxH+X+Y, as plugging one in does; the first monitor
# takes the place of the screen's own output (OUTPUT screen), every other one is "none".
x_monitor() {
    local name=$1 w h x y
    IFS='x+' read -r w h x y <<<"$2"
    # Millimetres as a 96 dpi monitor has them.
    xrandr --setmonitor "$name" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" \
        "${3:-none}" >/dev/null || fail "xrandr could not set up monitor $name at $2"
}

# Ends the test as skipped (77) where weston or Qt's Wayland platform is missing.
need_wayland() {
    local plugins
    plugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
    if ! command -v weston >/dev/null || ! command -v weston-screenshooter >/dev/null ||
        ! ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1; then
        echo "SKIP: weston or Qt's Wayland platform is not installed (scripts/deps.sh test)"
        exit 77
    fi
}

# Starts weston with these arguments on a socket of this test's own, and has Qt use it.
start_weston() {
    # A socket of its own for each compositor a test starts.
    local sock="brisolo-e2e-$$-${#E2E_PIDS[@]}"
    weston --socket="$sock" --idle-time=0 --debug "$@" >"$E2E_SCRATCH/weston.log" 2>&1 &
    E2E_PIDS+=($!)
    local i
    for i in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$sock" ] && break
        sleep 0.05
    done
    [ -S "$XDG_RUNTIME_DIR/$sock" ] || fail "weston did not start: $(tail -3 "$E2E_SCRATCH/weston.log")"
    export WAYLAND_DISPLAY=$sock QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy
}

# Starts a private headless Wayland compositor (weston, pixman renderer) of the given size and
# scale for the program alone: exports WAYLAND_DISPLAY, has Qt use it and leaves no X server
# to fall back to. A test without weston or Qt's Wayland platform ends as skipped (77).
start_wayland() {
    local size=${1:-1024x768} scale=${2:-1}
    need_wayland
    start_weston --backend=headless-backend.so --use-pixman --width="${size%x*}" \
        --height="${size#*x}" --scale="$scale"
    unset DISPLAY
}

# Starts a private Wayland compositor with monitors side by side, left to right from 0,0,
# showing a plain desktop: start_wayland_monitors 1920x1080+0+0 1280x1024+1920+0@2, sizes in
# pixels of the monitor, "@2" for a monitor the compositor scales by 2. Weston's headless
# backend has one output and no input devices; its X11 backend has an output for each window
# it opens on a private X server and takes pointer and keyboard from that server, so xdotool
# at the monitors' places drives the compositor as a person would, and a screenshot of that
# server (shot) is what the monitors show. DISPLAY names that X server: start the program with
# DISPLAY= so that it has only Wayland.
start_wayland_monitors() {
    need_wayland
    local config="$E2E_SCRATCH/weston.ini" m w h x y scale right=0 top=0 i=1
    printf '[shell]\nstartup-animation=none\npanel-position=none\ncursor-size=24\n' >"$config"
    printf 'background-color=0xff%s\n' "${DESKTOP_COLOUR#\#}" >>"$config"
    for m in "$@"; do
        scale=1
        [[ $m == *@* ]] && scale=${m#*@}
        IFS='x+' read -r w h x y <<<"${m%@*}"
        # Weston lays its outputs out in a row, in the order they come.
        [ "$x $y" = "$right 0" ] || fail "monitor $m does not stand next in the row"
        printf '[output]\nname=X%d\nmode=%dx%d\nscale=%d\n' "$i" $((w / scale)) $((h / scale)) \
            "$scale" >>"$config"
        right=$((right + w))
        ((h > top)) && top=$h
        i=$((i + 1))
    done
    start_x "${right}x$top"
    start_weston --backend=x11-backend.so --use-pixman --config="$config" --output-count=$#
    # Each output's window goes where its monitor stands, so that the pointer passes from one
    # to the next as between monitors.
    local id deadline
    i=1
    for m in "$@"; do
        deadline=$((SECONDS + 10))
        # Weston names its windows by _NET_WM_NAME alone, which xdotool does not search.
        until id=$(xwininfo -root -tree |
            awk -v n="\"Weston Compositor - X$i\":" '$2 " " $3 " " $4 " " $5 == n {print $1}') &&
            [ -n "$id" ]; do
            ((SECONDS < deadline)) || fail "weston opened no output X$i"
            sleep 0.05
        done
        IFS='x+' read -r w h x y <<<"${m%@*}"
        xdotool windowmove --sync "$id" "$x" "$y"
        i=$((i + 1))
    done
}

# Saves a screenshot of the whole Wayland output (weston's own screenshooter); prints its path.
wl_shot() {
    local file="$E2E_SHOTS/$1.png" dir
    dir=$(mktemp -d "$E2E_SCRATCH/shot.XXXXXX")
    (cd "$dir" && weston-screenshooter >/dev/null 2>&1) || return 1
    mv "$dir"/*.png "$file" 2>/dev/null || return 1
    rmdir "$dir"
    echo "$file"
}

# Presses a button of the program by its name over the accessibility bus (start_accessibility).
press_button() { /usr/bin/python3 "$BRISOLO_SOURCE/tests/e2e/atspi_press.py" brisolo "$1" "${2:-10}"; }

# One flat-coloured picture per card part, so that a screenshot tells which one shows.
# make_deck OUT.dia NAME=COLOUR ...: a deck of 300 x 200 pictures in those colours.
make_deck() {
    local out=$1
    shift
    local dir="$E2E_SCRATCH/deck-$(basename "$out" .dia)"
    mkdir -p "$dir"
    local entry name colour
    for entry in "$@"; do
        name=${entry%%=*}
        colour=${entry#*=}
        convert -size 300x200 "xc:$colour" -fill black -font "$E2E_FONT" -pointsize 22 \
            -annotate +12+34 "$name" "$dir/$name"
    done
    (cd "$dir" && zip -q -X "$out" -- *)
}

# Starts Brisolo in the background with the given arguments; BRISOLO_PID names it.
start_brisolo() {
    "$BRISOLO_BIN" "$@" >"$E2E_SCRATCH/brisolo.log" 2>&1 &
    BRISOLO_PID=$!
    E2E_PIDS+=("$BRISOLO_PID")
}

# Fails when the program started by start_brisolo has ended.
program_running() {
    kill -0 "$BRISOLO_PID" 2>/dev/null ||
        fail "the program ended: $(tail -3 "$E2E_SCRATCH/brisolo.log")"
}

# Waits until a visible window with exactly this title exists; prints its id.
wait_window() {
    local title=$1 timeout=${2:-20} id
    local deadline=$((SECONDS + timeout))
    while ((SECONDS < deadline)); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# True when no visible window with this title exists within the timeout.
wait_no_window() {
    local title=$1 timeout=${2:-10}
    local deadline=$((SECONDS + timeout))
    while ((SECONDS < deadline)); do
        xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

wait_main_window() { wait_window "Brisolo V.2.0.0" "${1:-20}"; }

# Waits for the program to end; fails after the timeout.
wait_exit() {
    local pid=$1 timeout=${2:-10}
    local deadline=$((SECONDS + timeout))
    while kill -0 "$pid" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    wait "$pid" 2>/dev/null || true
}

# Window geometry: prints "X Y W H".
window_geometry() {
    xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '
        /^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

# Runs xdotool on a window. A window that went away meanwhile (a dialog closing, the program
# ending) makes xdotool fail with BadWindow: that is said and tolerated; any other failure
# is one.
on_window() {
    local id=$1
    shift
    xdotool "$@" 2>"$E2E_SCRATCH/xdotool.err" && return 0
    if ! xdotool getwindowname "$id" >/dev/null 2>&1; then
        echo "   (window $id went away during: xdotool $*)" >&2
        return 0
    fi
    cat "$E2E_SCRATCH/xdotool.err" >&2
    return 1
}

# Clicks at window-relative coordinates, as a person with a mouse would.
click_at() {
    local id=$1 x=$2 y=$3
    on_window "$id" mousemove --window "$id" "$x" "$y" sleep 0.05 click 1
}

# Types keys into a window as a person would: without a window manager the keyboard
# follows the pointer, so the pointer goes over the window first (x y default 5 5).
press_keys() {
    local id=$1
    shift
    on_window "$id" mousemove --window "$id" "${KEY_X:-5}" "${KEY_Y:-5}" sleep 0.05
    on_window "$id" key --delay 20 "$@"
}

type_text() {
    local id=$1
    shift
    on_window "$id" mousemove --window "$id" "${KEY_X:-5}" "${KEY_Y:-5}" sleep 0.05
    on_window "$id" type --delay 5 "$@"
}

# Saves a screenshot of the whole screen; prints its path.
shot() {
    local name=$1
    local file="$E2E_SHOTS/$name.png"
    import -window root "$file" 2>/dev/null
    echo "$file"
}

# Colour of one pixel of a screenshot as "r,g,b" (0..255).
pixel() {
    convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

# Number of distinct colours in a region "WxH+X+Y" of a screenshot.
colours_in() {
    convert "$1" -crop "$2" +repage -unique-colors -format '%w' info:
}

# How many pixels of a screenshot (or of its region "WxH+X+Y") are near this colour (JPEG
# is not exact). They are made transparent and counted in the alpha channel: painted white
# and the rest black by colour, the near-white pixels would count too.
pixels_of() {
    local crop=()
    [ -n "${3:-}" ] && crop=(-crop "$3" +repage)
    convert "$1" "${crop[@]}" -alpha off -fuzz 12% -transparent "$2" -alpha extract -negate \
        -precision 12 -format '%[fx:round(w*h*mean)]' info:
}

# The smallest rectangle "WxH+X+Y" that holds every white pixel of the picture these convert
# arguments make in black and white.
white_box() {
    # The black border makes sure the box is taken around the white, whatever the corners hold.
    convert "$@" -bordercolor black -border 1 -format '%@' info: 2>/dev/null |
        awk -F'[x+]' '{print $1 "x" $2 "+" $3 - 1 "+" $4 - 1}'
}

# The smallest rectangle "WxH+X+Y" that holds every pixel of a screenshot near this colour.
box_of() { white_box "$1" -alpha off -fuzz 12% -transparent "$2" -alpha extract -negate; }

# What keeps a screenshot from being a show on one monitor alone, or nothing: the picture of
# this colour and size centred on the monitor, the show's background colour around it there,
# and every other monitor the plain desktop.
# show_misses IMG WxH+X+Y PICTURE-COLOUR PICTURE-WxH BACKGROUND OTHER-MONITOR...
show_misses() {
    local img=$1 monitor=$2 colour=$3 size=$4 background=$5 w h x y pw ph other seen
    shift 5
    IFS='x+' read -r w h x y <<<"$monitor"
    IFS=x read -r pw ph <<<"$size"
    local picture="${pw}x$ph+$((x + (w - pw) / 2))+$((y + (h - ph) / 2))"
    seen=$(box_of "$img" "$colour")
    [ "$seen" = "$picture" ] || { echo "the picture stands at $seen, not at $picture"; return; }
    seen=$(pixels_of "$img" "$colour")
    ((seen == pw * ph)) || { echo "$seen pixels of the picture, not $((pw * ph))"; return; }
    seen=$(pixels_of "$img" "$background" "$monitor")
    ((seen == w * h - pw * ph)) ||
        { echo "$seen pixels of background around the picture, not $((w * h - pw * ph))"; return; }
    for other; do
        seen=$(convert "$img" -crop "$other" +repage -unique-colors -alpha off \
            -format '%w %[hex:p{0,0}]' info:)
        [ "$seen" = "1 ${DESKTOP_COLOUR#\#}" ] ||
            { echo "the monitor $other is not the desktop alone ($seen)"; return; }
    done
}

# Mean brightness (0..1) of a region of a screenshot.
mean_in() {
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}

# How far the preview box at window position (x, y) of the window at (wx, wy) is from a
# card picture as the previews show it: scaled down to fit the 368 x 252 box, never
# enlarged, from the box's top-left corner. RMSE from 0 to 1 over the card's part of the box.
preview_distance() {
    local img=$1 x=$2 y=$3 card=$4 size
    size=$(convert "$card" -resize '368x252>' -format '%wx%h' info:)
    convert "$img" -crop "$size+$((wx + x))+$((wy + y))" +repage "$E2E_SCRATCH/preview-box.png"
    convert "$card" -resize "$size!" "$E2E_SCRATCH/preview-card.png"
    # compare's status says "they differ"; the figure is what counts here.
    { compare -metric RMSE "$E2E_SCRATCH/preview-box.png" "$E2E_SCRATCH/preview-card.png" null: 2>&1 ||
        true; } | sed 's/.*(\(.*\))/\1/'
}

# Closes a window through its close box (WM_DELETE_WINDOW), as a window manager would.
close_window() {
    python3 "$BRISOLO_SOURCE/tests/e2e/x_close.py" "$1"
}

# A session bus, and with it the accessibility bus, for this test alone. Call it after
# start_x and new_user/returning_user: the bus then lives in this user's runtime folder,
# so tests running side by side never share one.
start_accessibility() {
    eval "$(dbus-launch --sh-syntax)"
    E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# The texts of the program's labels, one a line, as a screen reader reads them.
labels() { /usr/bin/python3 "$BRISOLO_SOURCE/tests/e2e/atspi_labels.py" brisolo "${1:-10}"; }

# Waits until one of the program's labels reads exactly this text.
expect_label() {
    local deadline=$((SECONDS + 8))
    while ((SECONDS < deadline)); do
        labels 2 2>/dev/null | grep -qxF -- "$1" && return 0
        sleep 0.3
    done
    fail "no label reads '$1'; the labels are: $(labels 2 2>/dev/null | tr '\n' '|')"
}
