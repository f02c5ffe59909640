#!/usr/bin/env bash
# Time and peak memory of the built program for a plan of 100,000 sections (50,000 straights, then
# 50,000 curves round one circle): without outputs, with the plan's JSON and SVG, and with its PDF
# too. Medians of ROUNDS runs each, the three kinds taking turns so that they see the same load.
#
#   bench/plan_outputs.sh [TRAXPLOT] [ROUNDS]   (defaults: build/release/traxplot, 9)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/release/traxplot}")
rounds=${2:-9}
[ -x "$binary" ] || { echo "plan_outputs: no traxplot at $binary (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "plan_outputs: needs GNU time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1\n1\n0\n0\n0\ncw\n1\n50000\n3\n50000\n' >"$work/plan.keys"
kinds=("none" "json+svg" "json+svg+pdf")
options=("" "--plan-json $work/p.json --plan-svg $work/p.svg"
         "--plan-json $work/p.json --plan-svg $work/p.svg --plan-pdf $work/p.pdf")
for ((round = 0; round < rounds; ++round)); do
  for i in 0 1 2; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "${kinds[$i]} %e %M" -a -o "$work/times" "$binary" --keys "$work/plan.keys" ${options[$i]}
  done
done
printf '| %-14s | %8s | %12s |\n' "Outputs" "Time" "Peak memory"
printf '|%s|%s|%s|\n' "----------------" "---------:" "-------------:"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for kind in "${kinds[@]}"; do
  seconds=$(awk -v kind="$kind" '$1 == kind { print $2 }' "$work/times" | median)
  kilobytes=$(awk -v kind="$kind" '$1 == kind { print $3 }' "$work/times" | median)
  awk -v kind="$kind" -v s="$seconds" -v k="$kilobytes" \
    'BEGIN { printf "| %-14s | %6.0f ms | %9.1f MB |\n", kind, s * 1000, k / 1024 }'
done
