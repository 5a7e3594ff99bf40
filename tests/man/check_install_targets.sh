#!/bin/sh
# check_install_targets.sh CMAKELISTS MAKEFILE
# `make install` builds every target CMake installs (cmake --install fails on one not built).
set -u
targets=$(sed -n 's/^install(TARGETS \([^)]*\) \(RUNTIME\|LIBRARY\) DESTINATION.*/\1/p' "$1" | tr ' ' '\n' | grep .)
[ -n "$targets" ] || { echo "no install(TARGETS ...) in $1"; exit 1; }
recipe=$(awk '/^install:/ { on = 1; next } on && /^[^\t]/ { exit } on' "$2")
status=0
for t in $targets; do
    printf '%s\n' "$recipe" | grep -qw -- "$t" || { echo "make install does not build $t"; status=1; }
done
exit $status
