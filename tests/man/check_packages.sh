#!/bin/sh
# check_packages.sh MAKEFILE README
# The README's package list names every package the Makefile installs on a fresh machine.
set -u
packages=$(awk '/^PACKAGES[ \t]*:=/ { on = 1; sub(/^PACKAGES[ \t]*:=/, "") }
                on { line = $0; more = sub(/\\$/, "", line); print line; if (!more) exit }' "$1")
[ -n "$packages" ] || { echo "no PACKAGES in $1"; exit 1; }
status=0
for p in $packages; do
    grep -qE "(^|[^a-z0-9+.-])$(printf '%s' "$p" | sed 's/[+.]/\\&/g')([^a-z0-9+-]|$)" "$2" ||
        { echo "$2 does not name the package $p"; status=1; }
done
exit $status
