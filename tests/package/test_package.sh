#!/usr/bin/env bash
# The Debian package as a user gets it: built by scripts/package, clean for lintian, installed
# with apt, and the installed program, decks, desktop entry and software-centre entry in place.
# It installs into this system, so it needs root; it removes the package again unless it was
# installed before.
set -euo pipefail
: "${BRISOLO_SOURCE:?}"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the package check installs the package with apt and needs root"
    exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$BRISOLO_SOURCE"

scripts/package
deb=$(ls build-release/brisolo_*_amd64.deb)
[ "$deb" = "build-release/brisolo_2.0.0_amd64.deb" ] || fail "package named $deb"

findings=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
echo "$findings"
if grep -q '^E:' <<<"$findings"; then fail "lintian reports errors"; fi

contents=$(dpkg-deb -c "$deb")
for f in usr/bin/brisolo usr/bin/brisolo-dia usr/share/brisolo/Dias/Graffiti.dia \
    usr/share/brisolo/Dias/Intervalle.dia usr/share/icons/hicolor/48x48/apps/brisolo.png \
    usr/share/icons/hicolor/256x256/apps/brisolo.png usr/share/man/man1/brisolo-dia.1.gz \
    usr/share/mime/packages/brisolo.xml; do
    grep -q " \./$f\$" <<<"$contents" || fail "$f is not in the package"
done
if grep -q brisolo-sign <<<"$contents"; then fail "the vendor's signing tool is in the package"; fi

was_installed=$(dpkg-query -W -f='${Status}' brisolo 2>/dev/null || true)
remove() { [ "$was_installed" = "install ok installed" ] || apt-get purge -y -q brisolo >/dev/null; }
trap remove EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q -o DPkg::Lock::Timeout=600 "./$deb"

[ "$(command -v brisolo)" = /usr/bin/brisolo ] || fail "brisolo is not on the path"
brisolo-dia check /usr/share/brisolo/Dias/Graffiti.dia >/dev/null
desktop-file-validate /usr/share/applications/brisolo.desktop
appstreamcli validate --no-net /usr/share/metainfo/de.brisolo.Brisolo.metainfo.xml
grep -q 'application/x-brisolo-deck' /usr/share/mime/globs2 || fail "the deck file type is not registered"
echo "ok: package installed and checked"
