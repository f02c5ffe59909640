#!/usr/bin/env bash
# Makes each example's picture and plan from its key script: NAME.png (the screen at the end of
# the script, as --screen-image writes it), NAME.svg and NAME.json (the plan to scale). Run it
# again whenever the program's plan or picture changes, and commit what it writes.
#   examples/make.sh [TRAXPLOT]    (default: build/release/traxplot of this checkout)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
traxplot=${1:-$here/../build/release/traxplot}
[ -x "$traxplot" ] || { echo "examples/make.sh: no program at $traxplot (build it with ./run or cmake)" >&2; exit 2; }
for keys in "$here"/*.keys; do
    name=${keys%.keys}
    "$traxplot" --keys "$keys" --screen-image "$name.png" --plan-svg "$name.svg" --plan-json "$name.json"
    echo "$(basename "$name"): $(basename "$name").png, .svg, .json"
done
