#!/usr/bin/env bash
# The deck file type as a desktop sees it, in a private data folder, and a double click as
# xdg-open makes it: under a desktop's own lookup (gio) and under xdg-open's generic one (the
# glob lookup of File::MimeInfo, as on a plain window manager). A ZIP named .dia is a Brisolo
# deck and opens in Brisolo, the diagram editor's gzip .dia stays its own, other ZIP files stay
# ZIP files.
set -euo pipefail
: "${BRISOLO_SOURCE:?}" "${BRISOLO_BUILD:?}"
scratch=$(mktemp -d /tmp/brisolo-mime.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v mimetype >/dev/null || fail "mimetype (libfile-mimeinfo-perl) is not installed"

export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
# The system's types and ours in one database, as the installed package leaves them.
export XDG_DATA_DIRS=$scratch/system
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_DATA_DIRS/mime/packages" \
    "$XDG_DATA_DIRS/applications"
cp /usr/share/mime/packages/freedesktop.org.xml "$XDG_DATA_DIRS/mime/packages/"
cp "$BRISOLO_SOURCE/data/brisolo-deck.xml" "$XDG_DATA_DIRS/mime/packages/brisolo.xml"
update-mime-database "$XDG_DATA_DIRS/mime"
# The desktop entry as installed, but starting a stand-in that notes what it was given.
cat >"$scratch/brisolo" <<SH
#!/bin/sh
printf '%s\n' "\$@" >>"$scratch/opened"
SH
chmod +x "$scratch/brisolo"
sed "s|^Exec=brisolo |Exec=$scratch/brisolo |" "$BRISOLO_SOURCE/data/brisolo.desktop" \
    >"$XDG_DATA_DIRS/applications/brisolo.desktop"
grep -q "^Exec=$scratch/brisolo %f$" "$XDG_DATA_DIRS/applications/brisolo.desktop" ||
    fail "the desktop entry's Exec line is not 'brisolo %f'"
update-desktop-database "$XDG_DATA_DIRS/applications"

cd "$scratch"
mkdir karte
convert -size 16x16 xc:red karte/000001__Frage.jpg
(cd karte && zip -q ../Eigene.dia 000001__Frage.jpg)
echo "Lies mich" >liesmich.txt
zip -q Anders.dia liesmich.txt karte/000001__Frage.jpg
zip -q Archiv.zip liesmich.txt
printf '<?xml version="1.0"?>\n<dia:diagram xmlns:dia="http://www.lysator.liu.se/~alla/dia/"/>\n' |
    gzip -c >Zeichnung.dia
deck="$BRISOLO_BUILD/share/brisolo/Dias/Graffiti.dia"

expect_type() {
    local lookup=$1 file=$2 want=$3 got
    got=$(xdg-mime query filetype "$file")
    [ "$got" = "$want" ] || fail "$lookup: $file is '$got', expected '$want'"
    echo "ok: $lookup: $(basename "$file") is $got"
}
expect_opens() {
    local lookup=$1 file=$2
    rm -f opened
    # xdg-open's generic way asks for a desktop entry only in a graphical session; the
    # stand-in never connects to it.
    WAYLAND_DISPLAY=brisolo-test-none xdg-open "$file" >/dev/null 2>&1 ||
        fail "$lookup: xdg-open $file failed"
    for _ in $(seq 50); do [ -s opened ] && break; sleep 0.1; done
    [ "$(cat opened 2>/dev/null)" = "$file" ] || fail "$lookup: xdg-open $file did not start Brisolo"
    echo "ok: $lookup: xdg-open $(basename "$file") starts Brisolo"
}

for lookup in gio generic; do
    if [ $lookup = gio ]; then export XDG_CURRENT_DESKTOP=GNOME; else unset XDG_CURRENT_DESKTOP; fi
    expect_type $lookup Eigene.dia application/x-brisolo-deck
    expect_type $lookup "$deck" application/x-brisolo-deck
    expect_type $lookup Zeichnung.dia application/x-dia-diagram
    expect_type $lookup Archiv.zip application/zip
    expect_opens $lookup "$scratch/Eigene.dia"
    expect_opens $lookup "$deck"
done
# A ZIP that does not begin with a card is a deck where the whole content decides (gio).
export XDG_CURRENT_DESKTOP=GNOME
expect_type gio Anders.dia application/x-brisolo-deck

opener=$(xdg-mime query default application/x-brisolo-deck)
[ "$opener" = brisolo.desktop ] || fail "a deck opens with '$opener', expected brisolo.desktop"
echo "ok: a deck opens with $opener"
