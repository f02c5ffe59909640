#!/usr/bin/env bash
# Whole-program check of sessions in the window on a virtual display: a session typed with
# xdotool, with a demo interruption and an undo, then closed, is replayed by the scripted run of
# its file to the window's last picture, pixel for pixel; resumed, the window shows that picture
# and the session goes on; F2 saves the plan beside it; SIGKILL in the middle of a layout loses no
# key typed; from the checkout (./run) F2 and F12 save in the pictures folder, and --save-dir wins. Skips (77) only when Xvfb or xdotool is missing.
#   session_window_check.sh TRAXPLOT WINDOW_TOOL WORKDIR
set -u
traxplot=$1 tool=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"

for program in Xvfb xdotool; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit $SKIP; }
done

rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"

start_xvfb

start_window() {
    "$traxplot" --window --session "$2" >"window-$1.log" 2>&1 &
    window_pid=$!
    pids_to_end+=("$window_pid")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$window_pid" 2>/dev/null | head -n 1)
    [[ -n $window ]] || fail "$1: no window appeared ($(cat "window-$1.log"))"
    xdotool windowfocus "$window"
    sleep 0.5
}

title_of() { xdotool getwindowname "$window" 2>/dev/null; }

answer() {
    local value
    for value in "$@"; do
        xdotool type --delay 60 -- "$value"
        xdotool key Return
        sleep 0.4
    done
}

close_window() {
    "$tool" close "$window" || fail "$1: cannot ask the window to close"
    wait_exit "$window_pid" 3 || fail "$1: the process did not end within 3 s of closing the window"
    wait "$window_pid"
}

# The window shows the picture of the scripted run of FILE.
expect_window_is_replay_of() {
    local file=$1 what=$2 matched=0
    "$traxplot" --keys "$file" --screen-image expected.png --state expected.json ||
        fail "$what: the scripted run of $file failed"
    for _ in $(seq 40); do
        if "$tool" shot "$window" shot.png && "$tool" compare shot.png expected.png expected.json actual.png >compare.txt 2>&1; then
            matched=1
            break
        fi
        sleep 0.5
    done
    cat compare.txt
    ((matched)) || fail "$what: the window differs from the scripted run of $file (see $work/shot.png)"
    echo "$what: the window shows the picture of traxplot --keys $file"
}

# 1. A session with a demo interruption and an undo, closed, replays to the window's last picture.
start_window typed s.keys
answer 9
sleep 1.5
[[ $(title_of) == "traxplot - S"* ]] || fail "the demo did not start (title '$(title_of)')"
xdotool type -- x
sleep 0.5
answer 1 1 0 0 0 cw 3 3
sleep 2
answer 1 2
sleep 2
xdotool key ctrl+z
sleep 1
answer 4
sleep 1
[[ $(title_of) == "traxplot - S - 4 parts, 2 ft 1.2 in x 1 ft 8 in, 2 open ends" ]] || fail "the title is '$(title_of)'"
"$tool" shot "$window" last.png || fail "cannot take the window's picture"
# F3, to the plan and back, is not kept either.
xdotool key F3
sleep 0.3
xdotool key F3
sleep 0.3
xdotool key F2
sleep 0.5
[[ $(title_of) == *"plan saved as $work/traxplot-"*".svg, .json"* ]] || fail "after F2 the title is '$(title_of)'"
ls traxplot-*.svg traxplot-*.json >/dev/null 2>&1 || fail "F2 saved no plan in the current folder"
close_window typed
text=$(cat s.keys; printf x)
[[ $text =~ ^9$'\n'\{Hold\ [0-9]+\}x(\{Hold\ 1\})?1$'\n'1$'\n'0$'\n'0$'\n'0$'\n'cw$'\n'3$'\n'3$'\n'4$'\n'x$ ]] ||
    fail "the session file holds $(cat -A s.keys)"
"$traxplot" --keys s.keys --screen-image expected.png --state expected.json || fail "the scripted run of s.keys failed"
"$tool" compare last.png expected.png expected.json actual.png || fail "the window's last picture differs from the scripted run of s.keys"
echo "closed: the scripted run of the session file shows the window's last picture"

# 2. Resumed: the same picture, and the session goes on.
cp s.keys before.keys
start_window resumed s.keys
expect_window_is_replay_of before.keys "resumed"
answer 3 1
sleep 1
close_window resumed
[[ $(cat s.keys; printf x) == "$(cat before.keys)"$'\n3\n1\nx' ]] || fail "the resumed session did not go on: $(cat -A s.keys)"

# 3. Killed in the middle of a layout: every key typed is in the file.
start_window killed k.keys
answer 1 1 0 0 0 cw 3 12
sleep 0.5
kill -KILL "$window_pid"
wait "$window_pid" 2>/dev/null
[[ $(cat k.keys; printf x) == $'1\n1\n0\n0\n0\ncw\n3\n12\nx' ]] || fail "after SIGKILL the session file holds $(cat -A k.keys)"
echo "after SIGKILL the session file holds every key typed"

# 4. Started by ./run from the checkout, F2 and F12 save in the pictures folder's traxplot
# subfolder, made at the first save, and the title gives the whole path; --save-dir wins.
mkdir -p home checkout && cd checkout || fail "cannot make $work/checkout"
start_saves() {
    env -u XDG_PICTURES_DIR HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TRAXPLOT_FROM_CHECKOUT=1 \
        "$traxplot" --window "$@" >"$work/window-saves.log" 2>&1 &
    window_pid=$!
    pids_to_end+=("$window_pid")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$window_pid" 2>/dev/null | head -n 1)
    [[ -n $window ]] || fail "saves: no window appeared ($(cat "$work/window-saves.log"))"
    xdotool windowfocus "$window"
    sleep 0.5
}
start_saves
xdotool key F12
for _ in $(seq 20); do
    [[ $(title_of) == "traxplot - screenshot saved as $work/home/Pictures/traxplot/traxplot-"*.png ]] && break
    sleep 0.1
done
[[ $(title_of) == "traxplot - screenshot saved as $work/home/Pictures/traxplot/traxplot-"*.png ]] ||
    fail "from the checkout, F12's title is '$(title_of)'"
xdotool key F2
sleep 0.5
[[ $(title_of) == "traxplot - plan saved as $work/home/Pictures/traxplot/traxplot-"*".svg"*".json"* ]] ||
    fail "from the checkout, F2's title is '$(title_of)'"
[[ -z $(ls -A) ]] || fail "the checkout got files: $(ls -A)"
echo "from the checkout: $(title_of)"
close_window "from the checkout"
mkdir -p "$work/chosen"
start_saves --save-dir "$work/chosen"
xdotool key F2
sleep 0.5
[[ $(title_of) == "traxplot - plan saved as $work/chosen/traxplot-"*".svg"*".json"* ]] ||
    fail "with --save-dir, F2's title is '$(title_of)'"
close_window "with --save-dir"
cd "$work" || fail "cannot go back to $work"
echo "--save-dir: $(ls chosen | tr '\n' ' ')"

echo "window session check passed"
