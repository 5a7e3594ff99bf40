#!/bin/bash
# check_completion.sh COMPLETION_FILE PROGRAM
# The completion offers every long option the program's --help names, only values of
# --format that --help names, and only folders after --dir.
set -u
completion=$1
program=$2
name=${program##*/}
# shellcheck source=/dev/null
source "$completion" || { echo "cannot load $completion"; exit 1; }

# complete WORD... : COMPREPLY for the command line "program WORD..." (the last word is
# the one being completed).
complete_line() {
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    _korven_complete "$program"
}

status=0
fail() { echo "$name: $*"; status=1; }

options=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "--help names no option"
complete_line --
for option in $options; do
    printf '%s\n' "${COMPREPLY[@]}" | grep -qx -- "$option" || fail "$option is not offered"
done
complete_line --he
[ "${COMPREPLY[*]}" = "--help" ] || fail "--he completes to '${COMPREPLY[*]}', not --help"

help=$("$program" --help)
if grep -q -- '--format' <<<"$options"; then
    complete_line --format ""
    [ ${#COMPREPLY[@]} -gt 0 ] || fail "--format offers nothing"
    for value in "${COMPREPLY[@]}"; do
        grep -qw -- "$value" <<<"$help" || fail "--format offers $value, which --help does not name"
    done
    complete_line "--format=${COMPREPLY[0]:0:2}"
    [ ${#COMPREPLY[@]} -gt 0 ] || fail "--format= offers nothing"
fi

if grep -q -- '--dir' <<<"$options"; then
    here=$(mktemp -d) || exit 1
    trap 'rm -rf "$here"' EXIT
    mkdir "$here/albums" && : >"$here/albums.csv"
    cd "$here" || exit 1
    complete_line --dir al
    [ "${COMPREPLY[*]}" = "albums" ] || fail "--dir al offers '${COMPREPLY[*]}', not the folder alone"
fi
if [ "$name" = korven-find ]; then
    complete_line art
    [ "${COMPREPLY[*]}" = "artist:" ] || fail "art completes to '${COMPREPLY[*]}', not artist:"
fi
exit $status
