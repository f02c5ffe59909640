#!/bin/sh
# The desktop entry passes desktop-file-validate with nothing to report: no error, no warning,
# no hint.
set -u
entry=$1
if ! command -v desktop-file-validate >/dev/null 2>&1; then
  echo "desktop-file-validate not found: install the desktop-file-utils package"
  exit 1
fi
report=$(desktop-file-validate "$entry" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$report" ]; then
  echo "desktop-file-validate $entry (status $status):"
  echo "$report"
  exit 1
fi
