#!/usr/bin/env bash
# The deck file type as a desktop sees it, in a private data folder: a ZIP named .dia is a
# Brisolo deck, the diagram editor's gzip .dia stays its own, other ZIP files stay ZIP files,
# and the desktop entry is the program that opens a deck.
set -euo pipefail
: "${BRISOLO_SOURCE:?}" "${BRISOLO_BUILD:?}"
scratch=$(mktemp -d /tmp/brisolo-mime.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export XDG_DATA_DIRS=/usr/share
# gio's lookup, as the desktops use it: xdg-mime's own fallback reads globs alone.
export XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications"
cp "$BRISOLO_SOURCE/data/brisolo-deck.xml" "$XDG_DATA_HOME/mime/packages/brisolo.xml"
update-mime-database "$XDG_DATA_HOME/mime"
cp "$BRISOLO_SOURCE/data/brisolo.desktop" "$XDG_DATA_HOME/applications/"
update-desktop-database "$XDG_DATA_HOME/applications"

cd "$scratch"
echo "Frage" >000001__Frage.txt
zip -q Eigene.dia 000001__Frage.txt
cp Eigene.dia Archiv.zip
printf '<?xml version="1.0"?>\n<dia:diagram xmlns:dia="http://www.lysator.liu.se/~alla/dia/"/>\n' |
    gzip -c >Zeichnung.dia

expect_type() {
    local file=$1 want=$2 got
    got=$(xdg-mime query filetype "$file")
    [ "$got" = "$want" ] || fail "$file is '$got', expected '$want'"
    echo "ok: $(basename "$file") is $got"
}
expect_type Eigene.dia application/x-brisolo-deck
expect_type "$BRISOLO_BUILD/share/brisolo/Dias/Graffiti.dia" application/x-brisolo-deck
expect_type Zeichnung.dia application/x-dia-diagram
expect_type Archiv.zip application/zip

opener=$(xdg-mime query default application/x-brisolo-deck)
[ "$opener" = brisolo.desktop ] || fail "a deck opens with '$opener', expected brisolo.desktop"
echo "ok: a deck opens with $opener"
