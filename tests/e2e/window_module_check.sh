#!/usr/bin/env bash
# Whole-program check of the window module's fallback: a copy of the built program without its
# module (and one with a module that does not load), started on a display in a terminal (tmux),
# says once on standard error why there is no window and plays the setup screen in the terminal,
# which then ends normally. Skips (77) only when tmux is missing.
#   window_module_check.sh TRAXPLOT WORKDIR
set -u
traxplot=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"

command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit $SKIP; }

rm -rf "$work" && mkdir -p "$work/bin" && cd "$work" || fail "cannot make $work"
cp "$traxplot" bin/traxplot || fail "cannot copy $traxplot"
# Where the program a user starts is the static one, the full program beside it plays the terminal.
full=$(dirname "$traxplot")/traxplot-full
if [[ -e $full ]]; then cp "$full" bin/traxplot-full || fail "cannot copy $full"; fi
export LANG=C.UTF-8
socket="traxplot-e2e-module-$$"
t() { tmux -u -L "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null' EXIT

# Plays the setup screen with the empty answer in an 80 x 25 pane; $1 names the run, $2 is the
# message expected on standard error.
fall_back() {
    local name=$1 message=$2
    t kill-session -t main 2>/dev/null
    t new-session -d -s main -x 80 -y 25 \
        "DISPLAY=:32767 SDL_VIDEODRIVER=x11 bin/traxplot 2>$name.err; echo \$? >$name.status; sleep 600"
    t set-option -t main status off
    for _ in $(seq 100); do
        t capture-pane -p -t main | grep -q 'Select (1,2 or 9' && break
        sleep 0.1
    done
    t capture-pane -p -t main | grep -q 'Select (1,2 or 9' ||
        fail "$name: the setup screen did not appear in the terminal: $(t capture-pane -p -t main; cat "$name.err")"
    t send-keys -t main Enter
    for _ in $(seq 100); do
        [[ -s $name.status ]] && break
        sleep 0.1
    done
    [[ $(cat "$name.status" 2>/dev/null) == 0 ]] || fail "$name: exit status $(cat "$name.status" 2>/dev/null)"
    [[ $(wc -l <"$name.err") == 1 ]] && grep -qF -- "$message" "$name.err" ||
        fail "$name: expected one line with '$message' on standard error, got: $(cat "$name.err")"
    echo "$name: $(cat "$name.err")"
}

fall_back missing "traxplot: the window front-end is not installed (no traxplot-window.so in $work/bin"
printf 'not a shared object\n' >bin/traxplot-window.so
fall_back unloadable "traxplot: the window front-end cannot be loaded: $work/bin/traxplot-window.so"
echo "PASS"
