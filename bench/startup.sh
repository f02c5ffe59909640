#!/usr/bin/env bash
# Times the start of traxplot as whole processes: the setup screen run (`printf '\n' | traxplot
# --keys -`) against a plain C program doing the same work (bench/startup/setup_screen.c), and
# `traxplot --version`. All commands are run in turn on every round, so that they see the same
# load; each line gives the lower quartile, the median and the upper quartile in milliseconds and
# the median's ratio to the C program's. Further binaries (another build of traxplot) are timed
# on the setup screen in the same rounds.
#
#   bench/startup.sh [TRAXPLOT] [ROUNDS] [OTHER_TRAXPLOT...]   (defaults: build/release/traxplot, 401)
set -euo pipefail
cd "$(dirname "$0")/.."

binary=$(realpath "${1:-build/release/traxplot}")
rounds=${2:-401}
shift $(($# < 2 ? $# : 2))
[ -x "$binary" ] || { echo "startup: no traxplot at $binary (build it first)" >&2; exit 1; }
command -v cc >/dev/null || { echo "startup: needs a C compiler (cc)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -std=c11 -O2 -Wall -Wextra -Werror bench/startup/setup_screen.c -o "$work/setup_screen"
cc -std=c11 -O2 -Wall -Wextra -Werror bench/startup/spawn_times.c -o "$work/spawn_times"
printf '\n' >"$work/setup.keys"

names=("plain C, the setup screen" "traxplot, the setup screen" "traxplot --version")
commands=(-- "$work/setup_screen" --keys - -- "$binary" --keys - -- "$binary" --version)
for other in "$@"; do
  names+=("$(basename "$other"), the setup screen")
  commands+=(-- "$(realpath "$other")" --keys -)
done

echo "traxplot: $binary ($(ldd "$binary" | grep -c '=>') shared libraries)"
echo "medians of $rounds alternating rounds, milliseconds"
echo
printf '| %-40s | %8s | %8s | %8s | %6s |\n' "run" "lower q" "median" "upper q" "ratio"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..42})" "$(printf -- '-%.0s' {1..10})" \
  "$(printf -- '-%.0s' {1..10})" "$(printf -- '-%.0s' {1..10})" "$(printf -- '-%.0s' {1..8})"
"$work/spawn_times" "$rounds" "$work/setup.keys" "${commands[@]}" | {
  i=0 reference=""
  while read -r lower median upper; do
    [ -z "$reference" ] && reference=$median
    printf '| %-40s | %8s | %8s | %8s | %6s |\n' "${names[$i]}" "$lower" "$median" "$upper" \
      "$(awk -v a="$median" -v b="$reference" 'BEGIN {printf "%.2f", a / b}')"
    i=$((i + 1))
  done
}
