#!/usr/bin/env bash
# Times whole scripted runs of traxplot against a second binary (an older build, another
# implementation taking the same --keys option), alternating the two on every repetition so
# that both see the same machine load, and prints each binary's median and their ratio.
#
#   bench/compare.sh [TRAXPLOT] [OTHER] [REPETITIONS]   (defaults: build/release/traxplot, none, 21)
#
# Without OTHER only traxplot's medians are printed.
set -euo pipefail
cd "$(dirname "$0")/.."

first=$(realpath "${1:-build/release/traxplot}")
second=${2:-}
repetitions=${3:-21}
[ -x "$first" ] || { echo "compare: no traxplot at $first (build it first)" >&2; exit 1; }
if [ -n "$second" ]; then
  second=$(realpath "$second")
  [ -x "$second" ] || { echo "compare: no binary at $second" >&2; exit 1; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run's wall time in nanoseconds.
time_one() {
  local start end
  start=$(date +%s%N)
  "$1" --keys "$2" > /dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $((end - start))
}

median_ms() { sort -n | awk '{t[NR] = $1} END {printf "%.3f", t[int((NR + 1) / 2)] / 1e6}'; }

compare() {
  local name=$1 keys=$2
  : > "$work/a" ; : > "$work/b"
  time_one "$first" "$keys" > /dev/null
  [ -n "$second" ] && time_one "$second" "$keys" > /dev/null
  for _ in $(seq "$repetitions"); do
    time_one "$first" "$keys" >> "$work/a"
    [ -n "$second" ] && time_one "$second" "$keys" >> "$work/b"
  done
  local a b
  a=$(median_ms < "$work/a")
  if [ -n "$second" ]; then
    b=$(median_ms < "$work/b")
    printf '| %-44s | %10s | %10s | %6s |\n' "$name" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", a / b}')"
  else
    printf '| %-44s | %10s |\n' "$name" "$a"
  fi
}

echo "traxplot: $first"
[ -n "$second" ] && echo "other:    $second"
echo "medians of $repetitions alternating runs, milliseconds"
echo
if [ -n "$second" ]; then
  printf '| %-44s | %10s | %10s | %6s |\n' "scripted run" "traxplot" "other" "ratio"
  printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..12})" \
    "$(printf -- '-%.0s' {1..8})"
else
  printf '| %-44s | %10s |\n' "scripted run" "traxplot"
  printf '|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..12})"
fi

printf '\n' > "$work/setup.keys"
compare 'setup screen: "\n"' "$work/setup.keys"
printf '9\n{Hold 100000}\n' > "$work/demo.keys"
compare 'whole demo: "9\n{Hold 100000}\n"' "$work/demo.keys"
printf '1\n1\n0\n0\n0\ncw\n1\n100000\n3\n100000\n0\ny\n\n' > "$work/goal.keys"
compare '200,000 sections, then quit' "$work/goal.keys"
printf '2\n1\n0\n0\n0\ncw\n3\n100000\n0\ny\n\n' > "$work/curves.keys"
compare '100,000 curves in mode 2' "$work/curves.keys"
{ printf '2\n1\n0\n0\n0\ncw\n'; for _ in $(seq 5000); do printf '1,1\n'; done; } > "$work/redo.keys"
compare '5,000 refused answers (10,000 rows scrolled)' "$work/redo.keys"
