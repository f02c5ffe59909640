#!/bin/sh
# The options that `traxplot --help` lists and those the man page's OPTIONS section describes
# are the same, and `--version` prints the version the page shows.
# check-man-page-options.sh PAGE BINARY VERSION
set -u
page=$1
binary=$2
version=$3
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat
failed=0

shown=$("$binary" --version 2>&1)
if [ $? -ne 0 ] || ! printf '%s\n' "$shown" | grep -qF "$version"; then
  echo "traxplot --version printed '$shown', expected it to show $version"
  failed=1
fi

help=$("$binary" --help 2>&1)
if [ $? -ne 0 ]; then
  echo "traxplot --help failed: $help"
  exit 1
fi
options() { grep -o -e '--[a-z][a-z-]*' | sort -u; }
in_help=$(printf '%s\n' "$help" | options)
in_page=$(man -l "$page" 2>/dev/null | sed -n '/^OPTIONS$/,/^[A-Z]/p' | grep -E '^ {7}--' | options)
if [ -z "$in_help" ]; then
  echo "traxplot --help lists no options:"
  printf '%s\n' "$help"
  exit 1
fi
if [ "$in_help" != "$in_page" ]; then
  echo "Options in traxplot --help:"
  printf '%s\n' "$in_help"
  echo "Options in the man page:"
  printf '%s\n' "$in_page"
  failed=1
fi
exit $failed
