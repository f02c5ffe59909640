#!/usr/bin/env bash
# The three whole-process goals in one run: the setup screen within 1.25 times the reference, the
# whole demo in at most 0.45 of the reference's time, 200,000 sections in at most a fifth of it
# (and at least 1.5 million sections a second). Every command of a goal is run in turn on every
# round (bench/startup/spawn_times.c), so that all of them see the same load; medians.
#
#   bench/goals.sh [TRAXPLOT] [ROUNDS] [REFERENCE]   (defaults: build/release/traxplot, 101, none)
#
# REFERENCE is a second implementation taking the same --keys FILE option. Without it the plain C
# program of the setup screen's work (bench/startup/setup_screen.c) stands in for the reference
# of the setup screen, and the other two goals are given by their rate and time alone.
set -euo pipefail
cd "$(dirname "$0")/.."

binary=$(realpath "${1:-build/release/traxplot}")
rounds=${2:-101}
reference=${3:-}
[ -x "$binary" ] || { echo "goals: no traxplot at $binary (build it first)" >&2; exit 1; }
[ -z "$reference" ] || reference=$(realpath "$reference")
command -v cc >/dev/null || { echo "goals: needs a C compiler (cc)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -std=c11 -O2 -Wall -Wextra -Werror bench/startup/setup_screen.c -o "$work/setup_screen"
cc -std=c11 -O2 -Wall -Wextra -Werror bench/startup/spawn_times.c -o "$work/spawn_times"
printf '\n' >"$work/setup.keys"
printf '9\n{Hold 100000}\n' >"$work/demo.keys"
printf '1\n1\n0\n0\n0\ncw\n1\n100000\n3\n100000\n0\ny\n\n' >"$work/sections.keys"

# The medians of traxplot and of the reference (or stand-in) on one key script, one per line.
medians() {
  local keys=$1 rounds=$2 other=$3
  local commands=(-- "$binary" --keys "$keys")
  [ -n "$other" ] && commands+=(-- "$other" --keys "$keys")
  "$work/spawn_times" "$rounds" /dev/null "${commands[@]}" | awk '{print $2}'
}

row() {  # name, traxplot ms, reference ms or "", reference's name, goal, met
  printf '| %-32s | %9s | %9s | %-26s | %5s | %-29s | %-4s |\n' "$@"
}

echo "traxplot: $binary"
echo "reference: ${reference:-none (plain C for the setup screen)}"
echo "medians of $rounds alternating rounds (200,000 sections: $(((rounds + 9) / 10))), milliseconds"
echo
row "goal" "traxplot" "reference" "reference is" "ratio" "goal" "met"
row "---" "---:" "---:" "---" "---:" "---" "---"

setup_other=${reference:-$work/setup_screen}
mapfile -t setup < <(medians "$work/setup.keys" "$rounds" "$setup_other")
ratio=$(awk -v a="${setup[0]}" -v b="${setup[1]}" 'BEGIN {printf "%.2f", a / b}')
row "setup screen (\\n)" "${setup[0]}" "${setup[1]}" "$([ -n "$reference" ] && echo "$(basename "$reference")" || echo "plain C (setup_screen.c)")" \
  "$ratio" "at most 1.25 times" "$(awk -v r="$ratio" 'BEGIN {print (r <= 1.25 ? "yes" : "no")}')"

mapfile -t demo < <(medians "$work/demo.keys" "$rounds" "$reference")
if [ -n "$reference" ]; then
  ratio=$(awk -v a="${demo[0]}" -v b="${demo[1]}" 'BEGIN {printf "%.2f", a / b}')
  row "whole demo (9, Hold 100000)" "${demo[0]}" "${demo[1]}" "$(basename "$reference")" "$ratio" \
    "at most 0.45 of the reference" "$(awk -v r="$ratio" 'BEGIN {print (r <= 0.45 ? "yes" : "no")}')"
else
  row "whole demo (9, Hold 100000)" "${demo[0]}" "" "none here" "" "at most 0.45 of the reference" "?"
fi

mapfile -t sections < <(medians "$work/sections.keys" $(((rounds + 9) / 10)) "$reference")
rate=$(awk -v t="${sections[0]}" 'BEGIN {printf "%.2f", 200000 / t / 1000}')
if [ -n "$reference" ]; then
  ratio=$(awk -v a="${sections[0]}" -v b="${sections[1]}" 'BEGIN {printf "%.2f", a / b}')
  row "200,000 sections" "${sections[0]}" "${sections[1]}" "$(basename "$reference")" "$ratio" \
    "at most 0.2 of the reference" "$(awk -v r="$ratio" 'BEGIN {print (r <= 0.2 ? "yes" : "no")}')"
else
  row "200,000 sections" "${sections[0]}" "" "none here" "" "at most 0.2 of the reference" "?"
fi
row "200,000 sections: rate" "$rate M/s" "" "" "" "at least 1.5 M sections/s" \
  "$(awk -v r="$rate" 'BEGIN {print (r >= 1.5 ? "yes" : "no")}')"
