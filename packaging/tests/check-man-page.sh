#!/bin/sh
# The man page renders without a single warning, both through groff directly and through man
# at the usual 80 columns, shows the project version, and keeps its sections.
# check-man-page.sh PAGE VERSION
set -u
page=$1
version=$2
for tool in groff man; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: install the groff-base and man-db packages"
    exit 1
  fi
done
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat
failed=0

report=$(groff -ww -z -man "$page" 2>&1)
if [ $? -ne 0 ] || [ -n "$report" ]; then
  printf 'groff -ww -z -man %s:\n%s\n' "$page" "$report"
  failed=1
fi
report=$(man --warnings=w -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ $? -ne 0 ] || [ -n "$report" ]; then
  printf 'man --warnings -l %s:\n%s\n' "$page" "$report"
  failed=1
fi

text=$(man -l "$page" 2>/dev/null)
if ! printf '%s\n' "$text" | grep -q "^traxplot $version  "; then
  echo "The rendered page does not show 'traxplot $version' in its footer"
  failed=1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FRONT-ENDS SETUP COMMANDS "SCRIPTED RUNS" \
               EXAMPLES "EXIT STATUS"; do
  if ! printf '%s\n' "$text" | grep -qx "$section"; then
    echo "The rendered page has no section $section"
    failed=1
  fi
done
exit $failed
