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

# No maintainer scripts: the private module is found by the programs' run path, not by ldconfig.
control=$(dpkg-deb -I "$deb")
if grep -qE '^ +[0-9]+ bytes, +[0-9]+ lines +\*? *(preinst|postinst|prerm|postrm)' <<<"$control"; then
    fail "the package has maintainer scripts: $control"
fi
# Each package named once, and the libraries the program opens at first use among them.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
[ -z "$(sort <<<"$names" | uniq -d)" ] || fail "Depends names a package twice: $depends"
for soname in $(sed -n 's/^ *k[A-Za-z]*Library \(lib[^ ]*\.so\.[0-9]*\)$/\1/p' cmake/opened_libraries.cmake); do
    owner=$(dpkg-query -S "*/$soname" | sed -n "s/^\([^:]*\):$(dpkg --print-architecture): .*\/$soname\$/\1/p" | head -1)
    [ -n "$owner" ] || fail "no package holds $soname"
    grep -qx "$owner" <<<"$names" || fail "Depends lacks $owner for $soname: $depends"
done
[ "$(sed -n 's/^ *k[A-Za-z]*Library lib.*/x/p' cmake/opened_libraries.cmake | wc -l)" = 4 ] ||
    fail "the list of opened libraries is not where the test reads it"

contents=$(dpkg-deb -c "$deb")
for f in usr/bin/brisolo usr/bin/brisolo-dia usr/share/brisolo/Dias/Graffiti.dia \
    usr/share/brisolo/Dias/Intervalle.dia usr/share/icons/hicolor/48x48/apps/brisolo.png \
    usr/share/icons/hicolor/256x256/apps/brisolo.png usr/share/man/man1/brisolo-dia.1.gz \
    usr/share/mime/packages/brisolo.xml usr/share/thumbnailers/brisolo.thumbnailer; do
    grep -q " \./$f\$" <<<"$contents" || fail "$f is not in the package"
done
if grep -q brisolo-sign <<<"$contents"; then fail "the vendor's signing tool is in the package"; fi

was_installed=$(dpkg-query -W -f='${Status}' brisolo 2>/dev/null || true)
remove() {
    [ "$was_installed" = "install ok installed" ] && return
    if dpkg-query -W brisolo >/dev/null 2>&1; then apt-get purge -y -q brisolo >/dev/null; fi
}
trap remove EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q -o DPkg::Lock::Timeout=600 "./$deb"

[ "$(command -v brisolo)" = /usr/bin/brisolo ] || fail "brisolo is not on the path"
runpath=$(readelf -d /usr/bin/brisolo | sed -n 's/.*(RUNPATH) *Library runpath: \[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN/../lib/brisolo' ] || fail "brisolo's run path is '$runpath'"
[ -f /usr/lib/brisolo/libbrisolo_http.so ] || fail "the network module is not installed"
brisolo-dia check /usr/share/brisolo/Dias/Graffiti.dia >/dev/null
desktop-file-validate /usr/share/applications/brisolo.desktop
appstreamcli validate --no-net /usr/share/metainfo/de.brisolo.Brisolo.metainfo.xml
grep -q 'application/x-brisolo-deck' /usr/share/mime/globs2 || fail "the deck file type is not registered"
if [ "$was_installed" != "install ok installed" ]; then
    # Removed, not purged: with no maintainer scripts nothing is left behind (no state "rc").
    apt-get remove -y -q brisolo >/dev/null
    state=$(dpkg-query -W -f='${db:Status-Abbrev}' brisolo 2>/dev/null || true)
    [ -z "$state" ] || [ "$state" = "un " ] || fail "after removal the package is in state '$state'"
fi
echo "ok: package installed and checked"
