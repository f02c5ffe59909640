#!/usr/bin/env bash
# Times whole scripted runs of the built traxplot: the process start alone, the setup screen, the whole demo, the
# run of 100,000 straights and 100,000 curves, runs of 1 to 10^6 straights, and runs that scroll
# many text rows ("Redo from start" answers). Each run is repeated and its median reported, with
# hyperfine when it is installed, else with a small loop; the peak memory of each run comes from
# /usr/bin/time -v.
#
#   bench/whole_runs.sh [TRAXPLOT] [REPETITIONS]     (defaults: build/release/traxplot, 21)
#   WHOLE_RUNS_LOOP=1 bench/whole_runs.sh ...         (the loop even where hyperfine is installed)
set -euo pipefail
cd "$(dirname "$0")/.."

binary=$(realpath "${1:-build/release/traxplot}")
repetitions=${2:-21}
[ -x "$binary" ] || { echo "whole_runs: no traxplot at $binary (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# WHOLE_RUNS_LOOP=1 times with the loop even where hyperfine is installed.
use_hyperfine() { [ -z "${WHOLE_RUNS_LOOP:-}" ] && command -v hyperfine > /dev/null; }

# The median wall time of a run, in milliseconds with three decimals.
median_ms() {
  local keys=$1
  local arguments=(--keys "$keys")
  [ "$keys" = "--version" ] && arguments=(--version)
  if use_hyperfine; then
    hyperfine -N --warmup 2 --runs "$repetitions" --export-json "$work/h.json" \
      "$binary ${arguments[*]}" > /dev/null 2>&1
    sed -n 's/.*"median": *\([0-9.eE+-]*\).*/\1/p' "$work/h.json" | head -n 1 | awk '{printf "%.3f", $1 * 1000}'
  else
    local times=() start end
    "$binary" "${arguments[@]}" > /dev/null
    for _ in $(seq "$repetitions"); do
      start=$(date +%s%N)
      "$binary" "${arguments[@]}" > /dev/null
      end=$(date +%s%N)
      times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR] = $1} END {printf "%.3f", t[int((NR + 1) / 2)] / 1e6}'
  fi
}

# Peak resident memory of one run, in MB.
peak_mb() {
  local arguments=(--keys "$1")
  [ "$1" = "--version" ] && arguments=(--version)
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v "$binary" "${arguments[@]}" 2>&1 >/dev/null |
      awk -F: '/Maximum resident set size/ {printf "%.1f", $2 / 1024}'
  else
    printf 'n/a'
  fi
}

report() {
  local name=$1 keys=$2 work_units=$3 unit=$4
  local ms mb
  ms=$(median_ms "$keys")
  mb=$(peak_mb "$keys")
  if [ -n "$work_units" ]; then
    printf '| %-50s | %10s | %6s | %14s |\n' "$name" "$ms" "$mb" \
      "$(awk -v n="$work_units" -v ms="$ms" 'BEGIN {printf "%.0f", n / (ms / 1000)}') $unit"
  else
    printf '| %-50s | %10s | %6s | %14s |\n' "$name" "$ms" "$mb" ""
  fi
}

echo "traxplot: $binary, median of $repetitions runs ($(use_hyperfine && echo hyperfine || echo 'a timing loop'))"
echo
printf '| %-50s | %10s | %6s | %14s |\n' "scripted run" "median ms" "peak MB" "rate"
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..52})" "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..8})" \
  "$(printf -- '-%.0s' {1..16})"

report 'process start alone: --version' --version "" ""
printf '\n' > "$work/setup.keys"
report 'setup screen: "\n"' "$work/setup.keys" "" ""
printf '9\n' > "$work/demo.keys"
report 'whole demo: "9\n"' "$work/demo.keys" "" ""
printf '1\n1\n0\n0\n0\ncw\n1\n100000\n3\n100000\n' > "$work/goal.keys"
report '100,000 straights, then 100,000 curves' "$work/goal.keys" 200000 "sections/s"

for sections in 1 10 100 1000 10000 100000 1000000; do
  printf '1\n1\n0\n0\n0\ncw\n1\n%d\n' "$sections" > "$work/straights-$sections.keys"
  report "$sections straights (mode 1, gauge 1)" "$work/straights-$sections.keys" "$sections" "sections/s"
done
for sections in 1000 100000; do
  printf '2\n1\n0\n0\n0\ncw\n3\n%d\n' "$sections" > "$work/curves-$sections.keys"
  report "$sections curves (mode 2, gauge 1)" "$work/curves-$sections.keys" "$sections" "sections/s"
done

# Each refused answer at "TK" writes two rows below the prompt; past the bottom every row scrolls.
for answers in 100 1000 10000; do
  {
    printf '2\n1\n0\n0\n0\ncw\n'
    for _ in $(seq "$answers"); do printf '1,1\n'; done
  } > "$work/redo-$answers.keys"
  report "$answers refused answers (about $((2 * answers)) rows scrolled)" "$work/redo-$answers.keys" \
    $((2 * answers)) "rows/s"
done
