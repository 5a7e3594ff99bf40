#!/bin/sh
# check_package.sh BUILD COMMAND...
# Builds the Debian package of BUILD, installs it with dpkg, checks that every command,
# man page, completion and the help file are where the package says, that the programs
# run, and that removing it leaves none of them. Needs root and dpkg (skipped otherwise);
# a korven installed by other means is never replaced.
set -u
build=$1
shift
commands=$*
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
command -v dpkg >/dev/null && command -v dpkg-shlibdeps >/dev/null || skip "no dpkg or dpkg-dev"
if [ -e /usr/bin/korven ] && ! dpkg -S /usr/bin/korven >/dev/null 2>&1; then
    skip "/usr/bin/korven is there and belongs to no package"
fi

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*"; status=1; }

if ! (cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log"
    exit 1
fi
deb=$(ls "$work"/korven_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "cpack made no korven_*.deb"; ls "$work"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsqlite3 libncursesw6 fonts-dejavu-core; do
    echo "$depends" | grep -q "$lib" || fail "Depends does not name $lib: $depends"
done

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
files="/usr/share/korven/KORVEN.HLP /usr/lib/korven/korven-pdf.so"
for command in $commands; do
    files="$files /usr/bin/$command /usr/share/man/man1/$command.1"
    files="$files /usr/share/bash-completion/completions/$command"
    version=$("/usr/bin/$command" --version 2>&1) || fail "$command --version failed: $version"
done
for f in $files; do
    [ -e "$f" ] || fail "$f is not installed"
    dpkg -S "$f" >/dev/null 2>&1 || fail "$f is not the package's"
done
# The installed program prepares a catalogue and finds its help file under /usr.
catalogue="$work/catalogue"
/usr/bin/korven-init "$catalogue" >/dev/null 2>&1 || fail "the installed korven-init failed"
[ -e "$catalogue/KVDEF.DAT" ] || fail "the installed korven-init wrote no KVDEF.DAT"

dpkg -r korven >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
for f in $files; do
    [ -e "$f" ] && fail "$f is left after dpkg -r"
done
dpkg -s korven 2>/dev/null | grep -q '^Status: install ok installed' && fail "still installed"
exit $status
