#!/usr/bin/env bash
# traxplot against the floor of its work, in one run: every command of a goal runs in turn on
# every round, pinned to one core and timed by its CPU time (bench/startup/spawn_times.c --cpu),
# medians. The floors: bench/floor/sections_floor.c, which does only what the sections need,
# for 200,000 sections and for the demo's sections (the items of the demo script); a dynamically
# linked "hello" (bench/floor/hello.c) for the start.
#
#   bench/goals.sh [TRAXPLOT] [ROUNDS] [BEFORE]   (defaults: build/release/traxplot, 101, none)
#
# BEFORE, an earlier build, gives the parsing goal: a 16 MiB script of comment lines and short
# answers, the program ending at its first line, at least 3.5 times less CPU than BEFORE.
# TRAXPLOT_CORE picks the core (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."

binary=$(realpath "${1:-build/release/traxplot}")
rounds=${2:-101}
before=${3:-}
core=${TRAXPLOT_CORE:-2}
[ -x "$binary" ] || { echo "goals: no traxplot at $binary (build it first)" >&2; exit 1; }
[ -z "$before" ] || before=$(realpath "$before")
command -v cc >/dev/null || { echo "goals: needs a C compiler (cc)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -std=c11 -O2 -Wall -Wextra -Werror bench/startup/spawn_times.c -o "$work/spawn_times"
cc -std=gnu11 -O2 -Wall -Wextra -Werror bench/floor/sections_floor.c -o "$work/sections_floor" -lm
cc -std=c11 -O2 -Wall -Wextra -Werror bench/floor/hello.c -o "$work/hello"
printf '\n' >"$work/setup.keys"
printf '9\n{Hold 100000}\n' >"$work/demo.keys"
printf '1\n1\n0\n0\n0\ncw\n1\n100000\n3\n100000\n0\ny\n\n' >"$work/sections.keys"
sections_items="0,0,0,cw,1,100000,3,100000"
# The demo script's items, as the program holds them (its lines from 5585 on).
demo_items=$(sed -n -E 's/^ *\{5[5-9][0-9][0-9], " ?([^"]*)"\},?$/\1/p' src/data/data_reader.cpp | tr -d ' ' | paste -sd, -)
[ -n "$demo_items" ] || { echo "goals: no demo items found in src/data/data_reader.cpp" >&2; exit 1; }

# One line per command: lower quartile, median, upper quartile (ms), median page faults and
# median peak resident size (KB).
measure() {
  local rounds=$1
  shift
  "$work/spawn_times" --cpu "$core" "$rounds" /dev/null "$@"
}
field() { awk -v n="$2" "NR == $1 {print \$n}"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
meets() { awk -v r="$1" -v g="$2" 'BEGIN {print (r <= g ? "yes" : "no")}'; }
row() {  # goal, traxplot, floor, floor is, ratio, met
  printf '| %-34s | %11s | %11s | %-24s | %6s | %-4s |\n' "$@"
}

echo "traxplot: $binary (core $core, load $(cut -d' ' -f1-3 /proc/loadavg))"
echo "medians of $rounds rounds (200,000 sections: $(((rounds + 9) / 10))), CPU milliseconds"
echo
row "goal" "traxplot" "floor" "floor is" "ratio" "met"
row "---" "---:" "---:" "---" "---:" "---"

out=$(measure $(((rounds + 9) / 10)) -- "$binary" --keys "$work/sections.keys" -- "$work/sections_floor" "$sections_items")
t=$(field 1 2 <<<"$out"); f=$(field 2 2 <<<"$out"); r=$(ratio "$t" "$f")
row "200,000 sections: at most 1.3" "$t" "$f" "sections_floor" "$r" "$(meets "$r" 1.3)"

out=$(measure "$rounds" -- "$binary" --keys "$work/demo.keys" -- "$work/sections_floor" "$demo_items" -- "$work/hello")
t=$(field 1 2 <<<"$out"); f=$(field 2 2 <<<"$out"); r=$(ratio "$t" "$f")
row "whole demo: at most 1.4" "$t" "$f" "sections_floor (demo)" "$r" "$(meets "$r" 1.4)"
demo_faults=$(field 1 4 <<<"$out"); hello_faults=$(field 3 4 <<<"$out"); demo_kb=$(field 1 5 <<<"$out")

out=$(measure "$rounds" -- "$binary" --keys "$work/setup.keys" -- "$work/hello")
t=$(field 1 2 <<<"$out"); f=$(field 2 2 <<<"$out"); r=$(ratio "$t" "$f")
row "setup screen: at most 1.2" "$t" "$f" "hello" "$r" "$(meets "$r" 1.2)"

row "demo page faults: hello's + 15" "$demo_faults" "$hello_faults" "hello" "+$((demo_faults - hello_faults))" \
  "$([ $((demo_faults - hello_faults)) -le 15 ] && echo yes || echo no)"
row "demo peak memory: under 3 MB" "$demo_kb KB" "" "" "" "$([ "$demo_kb" -lt 3000 ] && echo yes || echo no)"

if [ -n "$before" ]; then
  python3 - "$work/parse.keys" <<'PY'
import sys
lines, size, i = ["\n"], 1, 0
while size < (16 << 20) - 64:
    line = "{# the layout goes on around the yard, one more loop}\n" if i % 2 == 0 else "%d\n" % (i % 97)
    lines.append(line)
    size += len(line)
    i += 1
open(sys.argv[1], "w").write("".join(lines))
PY
  out=$(measure $(((rounds + 9) / 10)) -- "$binary" --keys "$work/parse.keys" -- "$before" --keys "$work/parse.keys")
  t=$(field 1 2 <<<"$out"); b=$(field 2 2 <<<"$out")
  times=$(ratio "$b" "$t")
  row "16 MiB script parsed: 3.5 times less" "$t" "$b" "$(basename "$before")" "/$times" \
    "$(awk -v r="$times" 'BEGIN {print (r >= 3.5 ? "yes" : "no")}')"
fi
