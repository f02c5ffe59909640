#!/usr/bin/env bash
# The page's core computes what the native core computes: every whole-run scenario, whole-program
# fuzz seed and regression, the window's layout and the whole demo, played through the core dump tool natively
# and as WebAssembly under node; the text grid, the canvas and the bits of every float must agree,
# and so must the number conversions of the numbers fuzz seeds and the display form of floats.
# Skips (77) only where there is no node or no emscripten to build the WebAssembly half.
#   core_check.sh NATIVE_DUMP NODE_DUMP_JS SOURCE_DIR WORKDIR
set -u
native=$1 node_dump=$2 source=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/e2e_common.sh"

command -v node >/dev/null || { echo "SKIP: no node to run the WebAssembly core (apt-get install -y nodejs)"; exit $SKIP; }
if [[ ! -f $node_dump ]]; then
    command -v em++ >/dev/null || { echo "SKIP: no emscripten to build the web core (apt-get install -y emscripten)"; exit $SKIP; }
    fail "the web build is missing: cmake --preset web && cmake --build --preset web (./test does it)"
fi

rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"
# The demo runs through every plan, with its drawing, positioning and status panel: its screen
# and state are taken every 5 items (it has some 350), and at its end.
printf '9\n{Hold 3000}x\n' >demo.keys
scripts=(demo.keys)
for items in $(seq 5 5 400); do
    printf '9\n{Hold %d}{Stop}' "$items" >"demo-$items.keys"
    scripts+=("demo-$items.keys")
done
scripts+=("$source/tests/e2e/layout.keys" "$source"/tests/scenarios/*.keys "$source"/fuzz/corpus/whole_program/* "$source"/fuzz/regressions/whole_program/*)

"$native" "${scripts[@]}" >native.txt || fail "the native dump failed"
# Node's own fetch cannot read a local file; the runtime then reads the .wasm from disk.
node --no-experimental-fetch "$node_dump" "${scripts[@]}" >web.txt || fail "the WebAssembly dump failed"
if ! cmp -s native.txt web.txt; then
    diff native.txt web.txt | head -n 40
    fail "the WebAssembly core differs from the native one (see $work/native.txt and $work/web.txt)"
fi
echo "${#scripts[@]} scripts: the WebAssembly core matches the native one ($(grep -c '^canvas ' native.txt) canvases, $(wc -l <native.txt) lines)"

# The number conversions and the display form, which lean on the C library (strtod, log10).
numbers=("$source"/fuzz/corpus/numbers/* "$source"/tests/e2e/layout.keys)
"$native" --numbers "${numbers[@]}" >native-numbers.txt || fail "the native number dump failed"
node --no-experimental-fetch "$node_dump" --numbers "${numbers[@]}" >web-numbers.txt || fail "the WebAssembly number dump failed"
if ! cmp -s native-numbers.txt web-numbers.txt; then
    diff native-numbers.txt web-numbers.txt | head -n 40
    fail "the WebAssembly number conversions differ from the native ones (see $work/native-numbers.txt)"
fi
echo "numbers: $(wc -l <native-numbers.txt) conversions and display forms agree"
