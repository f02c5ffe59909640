#!/bin/sh
# Runs the oval of the man page's EXAMPLES exactly as the rendered page prints it, and checks
# what the page says of it: the oval closes at the track end (55, 15) it started from, heading
# 90 clockwise, six full straights and twelve full curves, the run ended by running out of keys;
# the plan it draws is 5 ft 10 in by 3 ft 4 in and closed.
# check-man-page-example.sh PAGE BINARY
set -u
page=$1
binary=$2
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

examples=$(man -l "$page" 2>/dev/null | sed -n '/^EXAMPLES$/,/^[A-Z]/p' | sed 's/^ *//')
printf '%s\n' "$examples" | sed -n '/^\$ cat oval\.keys$/,/^\$ traxplot /p' | sed '1d;$d' \
  > "$work/oval.keys"
command=$(printf '%s\n' "$examples" | sed -n 's/^\$ traxplot \(.*--keys oval\.keys.*\)$/\1/p')
if [ ! -s "$work/oval.keys" ] || [ -z "$command" ]; then
  echo "The page's EXAMPLES has no 'cat oval.keys' followed by a traxplot command:"
  printf '%s\n' "$examples"
  exit 1
fi

# The command line is the page's, with the built program in place of the installed one.
(cd "$work" && eval "set -- $command" && "$binary" "$@")
status=$?
if [ $status -ne 0 ]; then
  echo "traxplot $command exited with $status"
  exit 1
fi
for output in oval.png oval.json; do
  if [ ! -s "$work/$output" ]; then
    echo "The example wrote no $output"
    exit 1
  fi
done

state=$(tr -d ' \n\t' < "$work/oval.json")
failed=0
expect() {
  if ! printf '%s\n' "$state" | grep -Eq "$1"; then
    echo "The example's state does not show $2"
    failed=1
  fi
}
number() { printf '%s(\\.0*)?' "$1"; }
expect "\"TrackEnd\":\\{\"x\":$(number 55),\"y\":$(number 15)\\}" "the track end back at (55, 15)"
expect "\"Heading\":$(number 90)[,}]" "heading 90"
expect "\"Direction\":\"CW\"" "direction CW"
expect "\"FS\":$(number 6)[,}]" "FS 6"
expect "\"HS\":$(number 0)[,}]" "HS 0"
expect "\"FC\":$(number 12)[,}]" "FC 12"
expect "\"HC\":$(number 0)[,}]" "HC 0"
expect "\"GaugeName\":\"S\"" "the S gauge"
expect "\"Ended\":false" "a run that ran out of keys"
if [ $failed -ne 0 ]; then
  cat "$work/oval.json"
fi
if [ -s "$work/oval.svg" ]; then
  for text in '5 ft 10 in wide, 3 ft 4 in deep' 'Closure: closed' 'full curve, 30 degrees, 20 in radius'; do
    if ! grep -qF "$text" "$work/oval.svg"; then
      echo "The example's plan does not say '$text'"
      failed=1
    fi
  done
else
  echo "The example wrote no oval.svg"
  failed=1
fi
exit $failed
