#!/usr/bin/env bash
# Time and peak memory of the built program for a plan of 100,000 sections (LAYOUT "mixed":
# 50,000 straights, then 50,000 curves round one circle; "straights": 100,000 in a line): without
# outputs, with the plan's JSON and SVG, and with its PDF too. Medians of ROUNDS runs each, the
# three kinds (and, given BEFORE, the two binaries) taking turns so that they see the same load.
#
#   bench/plan_outputs.sh [TRAXPLOT] [ROUNDS] [BEFORE] [LAYOUT]
#   (defaults: build/release/traxplot, 9, none, mixed; BEFORE may be "" to give a LAYOUT)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/release/traxplot}")
rounds=${2:-9}
before=${3:-}
layout=${4:-mixed}
[ -x "$binary" ] || { echo "plan_outputs: no traxplot at $binary (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "plan_outputs: needs GNU time (Debian package time)" >&2; exit 1; }
binaries=("$binary")
if [ -n "$before" ]; then
  before=$(realpath "$before")
  [ -x "$before" ] || { echo "plan_outputs: no binary at $before" >&2; exit 1; }
  binaries=("$before" "$binary")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $layout in
  mixed) printf '1\n1\n0\n0\n0\ncw\n1\n50000\n3\n50000\n' >"$work/plan.keys" ;;
  straights) printf '1\n1\n0\n0\n0\ncw\n1\n100000\n' >"$work/plan.keys" ;;
  *) echo "plan_outputs: LAYOUT is mixed or straights, not $layout" >&2; exit 1 ;;
esac
kinds=("none" "json+svg" "json+svg+pdf")
options=("" "--plan-json $work/p.json --plan-svg $work/p.svg"
         "--plan-json $work/p.json --plan-svg $work/p.svg --plan-pdf $work/p.pdf")
for ((round = 0; round < rounds; ++round)); do
  for i in 0 1 2; do
    for b in "${!binaries[@]}"; do
      # shellcheck disable=SC2086
      /usr/bin/time -f "$b ${kinds[$i]} %e %M" -a -o "$work/times" "${binaries[$b]}" --keys "$work/plan.keys" ${options[$i]}
    done
  done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The median time (ms) and peak (MB) of binary $1 for kind $2.
figures() {
  local seconds kilobytes
  seconds=$(awk -v b="$1" -v kind="$2" '$1 == b && $2 == kind { print $3 }' "$work/times" | median)
  kilobytes=$(awk -v b="$1" -v kind="$2" '$1 == b && $2 == kind { print $4 }' "$work/times" | median)
  awk -v s="$seconds" -v k="$kilobytes" 'BEGIN { printf "%.0f %.1f\n", s * 1000, k / 1024 }'
}
if [ -z "$before" ]; then
  printf '| %-14s | %8s | %12s |\n' "Outputs" "Time" "Peak memory"
  printf '|%s|%s|%s|\n' "----------------" "---------:" "-------------:"
  for kind in "${kinds[@]}"; do
    read -r ms mb < <(figures 0 "$kind")
    printf '| %-14s | %5s ms | %9s MB |\n' "$kind" "$ms" "$mb"
  done
else
  printf '| %-14s | %8s | %8s | %11s | %8s |\n' "Outputs" "Before" "Now" "Peak before" "Now"
  printf '|%s|%s|%s|%s|%s|\n' "----------------" "---------:" "---------:" "------------:" "---------:"
  for kind in "${kinds[@]}"; do
    read -r ms_before mb_before < <(figures 0 "$kind")
    read -r ms mb < <(figures 1 "$kind")
    printf '| %-14s | %5s ms | %5s ms | %8s MB | %5s MB |\n' "$kind" "$ms_before" "$ms" "$mb_before" "$mb"
  done
fi
