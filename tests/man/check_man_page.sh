#!/bin/sh
# check_man_page.sh PAGE [PROGRAM]
# The page renders without a single groff warning, and, when its program is given, it
# describes every long option that the program's --help names.
set -u
page=$1
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$page: groff warns:"
  echo "$warnings"
  exit 1
fi
[ $# -ge 2 ] || exit 0
options=$("$2" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
if [ -z "$options" ]; then
  echo "$2 --help names no option"
  exit 1
fi
status=0
for option in $options; do
  # In the page's source a dash may be written \- (the minus sign that man shows as "-").
  if ! sed 's/\\-/-/g' "$page" | grep -qF -- "$option"; then
    echo "$page: $option (in $2 --help) is not described"
    status=1
  fi
done
exit $status
