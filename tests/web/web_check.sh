#!/usr/bin/env bash
# Whole-program check of the web page in a real headless Chromium driven by Playwright: serves the
# built page (build/web/site) from 127.0.0.1, types the key script and compares the canvas with
# the scripted run of the same keys (web_check.mjs says what else it checks). Skips (77) only
# where there is no Chromium, or no emscripten to build the page with.
#   web_check.sh TRAXPLOT SITE_DIR KEYS WORKDIR NPM_DIR
set -u
traxplot=$1 site=$2 keys=$3 work=$4 npm_dir=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/e2e_common.sh"

chromium=${TRAXPLOT_CHROMIUM:-/usr/bin/chromium}
[[ -x $chromium ]] || { echo "SKIP: no Chromium at $chromium (apt-get install -y chromium)"; exit $SKIP; }
command -v node >/dev/null || { echo "SKIP: no node to drive the browser with (apt-get install -y nodejs)"; exit $SKIP; }
if [[ ! -f $site/traxplot.wasm ]]; then
    command -v em++ >/dev/null || { echo "SKIP: no emscripten to build the web page (apt-get install -y emscripten)"; exit $SKIP; }
    fail "the web page is not built: cmake --preset web && cmake --build --preset web (./test does it)"
fi

# Playwright, at the version the lock file pins, once per build folder; never a browser download.
if ! cmp -s "$here/package-lock.json" "$npm_dir/package-lock.json" || [[ ! -d $npm_dir/node_modules/playwright-core ]]; then
    mkdir -p "$npm_dir" && cp "$here/package.json" "$here/package-lock.json" "$npm_dir/" || fail "cannot fill $npm_dir"
    (cd "$npm_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) ||
        fail "npm ci of playwright-core failed in $npm_dir"
fi

rm -rf "$work" && mkdir -p "$work/serve" && cd "$work" || fail "cannot make $work"
"$traxplot" --keys "$keys" --screen-image serve/expected.png --screen-text expected.txt || fail "the scripted run failed"
# Then Ctrl+C ends the planner at the prompt; the page starts it again at the next key.
{ cat "$keys"; printf '{Ctrl+C}'; } >break.keys
"$traxplot" --keys break.keys --screen-image serve/break.png || fail "the scripted run with Ctrl+C failed"
: >start.keys
"$traxplot" --keys start.keys --screen-image serve/start.png || fail "the scripted run of the start failed"
key_steps "$keys" >steps.txt
# Undo goes back to the last "TK" prompt: the layout without its last command (its last two lines,
# a command and its count).
sed '$d' "$keys" | sed '$d' >undone.keys
"$traxplot" --keys undone.keys --screen-image serve/undone.png || fail "the scripted run of the undone layout failed"
printf '1\n6\n{NoSuchKey}\n' >not-a-script.keys
# A circle in two halves, for the closure and the plan downloads.
"$traxplot" --keys "$here/circle.keys" --screen-image serve/circle.png --plan-svg serve/circle.svg \
    --plan-json serve/circle.json || fail "the scripted run of the circle failed"
# The same circle fitted to a table, as the page's fields fit it.
"$traxplot" --keys "$here/circle.keys" --table 2x3ft --track-width 3 --plan-svg serve/circle-table.svg ||
    fail "the scripted run of the circle on a table failed"
key_steps "$here/circle.keys" >circle-steps.txt
# The demo played to its end stands at the setup screen.
printf '9\n' >demo.keys
"$traxplot" --keys demo.keys --screen-image serve/demo-end.png || fail "the scripted run of the demo failed"
ln -s "$site" serve/site

python3 -u -m http.server 0 --bind 127.0.0.1 --directory serve >server.log 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null' EXIT
port=
for _ in $(seq 100); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' server.log | head -n 1)
    [[ -n $port ]] && break
    sleep 0.1
done
[[ -n $port ]] || fail "the web server did not start: $(cat server.log)"

node "$here/web_check.mjs" "$npm_dir" "$chromium" "http://127.0.0.1:$port" "$work/steps.txt" "$work/circle-steps.txt" \
    "$work" "$traxplot" "$keys" || exit 1

# Firefox too, where it is installed (Playwright drives only its own build of Firefox, so the
# check talks WebDriver BiDi itself, with the WebSocket of Node 20 and later).
firefox=${TRAXPLOT_FIREFOX:-$(command -v firefox-esr || command -v firefox)}
if [[ -z $firefox ]]; then
    echo "Firefox: not checked (no firefox-esr or firefox installed)"
elif ! node --experimental-websocket -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' 2>/dev/null; then
    echo "Firefox: not checked (node $(node --version) has no WebSocket to drive it with)"
else
    mkdir -p firefox && node --experimental-websocket "$here/firefox_check.mjs" "$firefox" "http://127.0.0.1:$port" \
        "$work/steps.txt" "$work/firefox" 2>&1 | grep -v -e 'channel error' -e '^JavaScript error' -e 'headless mode'
    exit "${PIPESTATUS[0]}"
fi
