#!/bin/sh
# check_dates.sh PAGE...
# Every manual page carries the same date (the third field of its .TH line).
set -u
dates=$(for page in "$@"; do sed -n 's/^\.TH [^ ]* [0-9]* "\([^"]*\)".*/\1/p' "$page" | head -n 1; done | sort -u)
count=$(printf '%s\n' "$dates" | grep -c .)
if [ "$count" -ne 1 ]; then
    echo "the pages carry $count dates:"
    for page in "$@"; do printf '  %s: %s\n' "$page" "$(sed -n 's/^\.TH [^ ]* [0-9]* "\([^"]*\)".*/\1/p' "$page")"; done
    exit 1
fi
