#!/usr/bin/env bash
# Whole-program check of the window front-end on a virtual display: types the key script with
# xdotool, compares the canvas inside a screenshot of the window with the scripted run of the
# same keys, measures the idle CPU at "TK", and closes the window (also in the middle of the
# demo) expecting status 0. The front-end's own keys (F10, F11, F12, Alt+Enter) must not end
# the demo; a fullscreen no window manager grants keeps the whole picture in the window; F12 says
# in the title where the screenshot went, or why not; F3 shows the plan and F3 again the same screen; Ctrl+Break stops the paced demo and ends the program;
# a resize far beyond the display and back leaves the memory where it was.
# A display that cannot be reached, or that never answers, ends the program with status 2, naming
# the display; SIGINT and SIGTERM end it while it waits.
# Skips (77) only when Xvfb or xdotool is missing.
#   window_check.sh TRAXPLOT WINDOW_TOOL KEYS WORKDIR
set -u
traxplot=$1 tool=$2 keys=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"

for program in Xvfb xdotool; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit $SKIP; }
done

rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"

# 0. A display named that does not answer: no window on SDL's offscreen driver waiting unseen for
# keys, but status 2 at once with the display named (with a terminal, the terminal check shows
# the terminal taking over). The timeout makes a hang a failure.
for option in "" --window; do
    started=$SECONDS
    status=0
    env -u WAYLAND_DISPLAY DISPLAY=:987654 timeout 20 "$traxplot" $option </dev/null >refused.out 2>refused.err ||
        status=$?
    [[ $status -eq 2 ]] || fail "unreachable display${option:+ with $option}: exit status $status, expected 2 ($(cat refused.err))"
    grep -qF ":987654" refused.err || fail "unreachable display: the message does not name it: $(cat refused.err)"
    ((SECONDS - started <= 5)) || fail "unreachable display: $((SECONDS - started)) s to give up"
    echo "unreachable display${option:+ with $option}: status 2, $(cat refused.err)"
done

# 0b. A display that takes the connection and never answers the X setup: the same as one not there,
# within the 2 s the setup has, on its local socket and over TCP; SIGINT and SIGTERM end the
# program while it waits.
if command -v python3 >/dev/null; then
    python3 "$here/silent_display.py" >silent.txt 2>silent.err &
    silent_pid=$!
    pids_to_end=("$silent_pid")
    trap end_started_processes EXIT
    for _ in $(seq 50); do [[ -s silent.txt ]] && break; sleep 0.1; done
    [[ -s silent.txt ]] || fail "the silent display did not start: $(cat silent.err)"
    silent=$(cat silent.txt)
    for display in ":$silent" "127.0.0.1:$silent"; do
        started=$SECONDS
        status=0
        env -u WAYLAND_DISPLAY DISPLAY=$display timeout 20 "$traxplot" --window </dev/null >silent.out 2>silent.err ||
            status=$?
        [[ $status -eq 2 ]] || fail "silent display $display: exit status $status, expected 2 ($(cat silent.err))"
        grep -qF "$display" silent.err || fail "silent display: the message does not name $display: $(cat silent.err)"
        ((SECONDS - started <= 4)) || fail "silent display $display: $((SECONDS - started)) s to give up"
        echo "silent display $display: status 2 after $((SECONDS - started)) s, $(cat silent.err)"
    done
    # With job control, so that the program does not start with SIGINT ignored as a script's
    # background command does.
    set -m
    for signal in INT TERM; do
        env -u WAYLAND_DISPLAY DISPLAY=":$silent" "$traxplot" --window </dev/null >/dev/null 2>&1 &
        waiting=$!
        sleep 0.5
        kill -"$signal" "$waiting"
        wait_exit "$waiting" 1 || fail "SIG$signal while the start waits on a silent display: still running after 1 s"
        status=0
        wait "$waiting" || status=$?
        expected=$((128 + $(kill -l "$signal")))
        [[ $status -eq $expected ]] || fail "SIG$signal during the start: exit status $status, expected $expected"
        echo "SIG$signal while the start waits on a silent display: status $status"
    done
    set +m
    kill "$silent_pid"
else
    echo "silent display: not checked (no python3)"
fi

start_xvfb

# The expected screen.
"$traxplot" --keys "$keys" --screen-image expected.png --screen-text expected.txt --state expected.json ||
    fail "the scripted run failed"

start_window() {
    "$traxplot" "${@:2}" >"window-$1.log" 2>&1 &
    window_pid=$!
    pids_to_end+=("$window_pid")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$window_pid" 2>/dev/null | head -n 1)
    [[ -n $window ]] || fail "no window appeared ($(cat "window-$1.log"))"
    xdotool windowfocus "$window"
    sleep 0.5
}

x_key() {
    case $1 in
        Enter) echo Return ;;
        Ins) echo Insert ;;
        Del) echo Delete ;;
        Esc) echo Escape ;;
        Backspace) echo BackSpace ;;
        Ctrl+Break) echo ctrl+Pause ;;
        Ctrl+*) echo "ctrl+${1#Ctrl+}" ;;
        *) echo "$1" ;;
    esac
}

title_of() { xdotool getwindowname "$window" 2>/dev/null; }

close_and_expect_exit() {
    local what=$1 status
    "$tool" close "$window" || fail "$what: cannot ask the window to close"
    wait_exit "$window_pid" 3 || fail "$what: the process did not end within 3 s of closing the window"
    wait "$window_pid"
    status=$?
    [[ $status -eq 0 ]] || fail "$what: exit status $status after closing the window"
    echo "$what: closing the window ended the process with status 0"
}

# 1. The layout typed into the window matches the scripted run; the table given is the plan's.
start_window layout --table 4x8ft
burst=0
while read -r kind value; do
    case $kind in
        burst) burst=1 ;;
        text) xdotool type --delay $((burst ? 15 : 60)) -- "$value" ;;
        key)
            xdotool key --delay $((burst ? 15 : 60)) "$(x_key "$value")"
            ((burst == 0)) && [[ $value == Enter ]] && sleep 0.4
            ;;
    esac
done < <(key_steps "$keys")

matched=0
for _ in $(seq 60); do
    if "$tool" shot "$window" shot.png && "$tool" compare shot.png expected.png expected.json actual.png >compare.txt 2>&1; then
        matched=1
        break
    fi
    sleep 0.5
done
cat compare.txt
((matched)) || fail "the canvas in the window differs from the scripted run (see $work/shot.png and $work/actual.png)"

# Resized, the picture keeps its shape and whole lines, centred between black borders.
xdotool windowsize "$window" 1400 900
matched=0
for _ in $(seq 20); do
    sleep 0.5
    if "$tool" shot "$window" shot-resized.png &&
        "$tool" compare shot-resized.png expected.png expected.json actual-resized.png >compare.txt 2>&1; then
        matched=1
        break
    fi
done
cat compare.txt
((matched)) || fail "after resizing, the canvas in the window differs (see $work/shot-resized.png)"
grep -q "picture at 166,50 size 1067x800" compare.txt || fail "the resized window does not have a 1067 x 800 picture at 166,50"
# The title gives the layout's parts, its size, its open ends (half an oval: two) and its fit.
expected_title="traxplot - HO - 10 parts, 3 ft 9 in x 3 ft 3.9 in, 2 open ends, fits a 4 x 8 ft table, 6 in to spare"
[[ $(title_of) == "$expected_title" ]] || fail "window title is '$(title_of)', expected '$expected_title'"

# F3 shows the plan to scale in the picture's place, and F3 again the very screen shown before.
# (Shots are taken until one matches, since the cursor blinks on the screen.)
"$tool" shot "$window" shot-before-plan.png || fail "cannot take the window's picture"
xdotool key F3
sleep 1
"$tool" shot "$window" shot-plan.png || fail "cannot take the window's picture"
cmp -s shot-before-plan.png shot-plan.png && fail "F3 does not show the plan (see $work/shot-plan.png)"
"$tool" compare shot-plan.png expected.png expected.json actual-plan.png >/dev/null 2>&1 &&
    fail "after F3 the window still shows the screen (see $work/shot-plan.png)"
[[ $(title_of) == "$expected_title" ]] || fail "F3 changed the title to '$(title_of)'"
xdotool key F3
matched=0
for _ in $(seq 20); do
    sleep 0.15
    "$tool" shot "$window" shot-after-plan.png && cmp -s shot-before-plan.png shot-after-plan.png && matched=1 && break
done
((matched)) || fail "F3 again does not show the screen as before (see $work/shot-after-plan.png)"
echo "F3: the plan in the picture's place, and F3 again the same screen"

# Fullscreen asked for with no window manager to grant it: the window keeps its size, and the
# picture stays whole inside it, fitted to that size.
xdotool key F11
matched=0
for _ in $(seq 10); do
    sleep 0.5
    if "$tool" shot "$window" shot-fullscreen.png &&
        "$tool" compare shot-fullscreen.png expected.png expected.json actual-fullscreen.png >compare.txt 2>&1; then
        matched=1
        break
    fi
done
cat compare.txt
((matched)) || fail "after F11 without a window manager, the picture does not fit the window (see $work/shot-fullscreen.png)"
xdotool key F11

check_idle_cpu "$window_pid" "window at TK"
close_and_expect_exit "window at TK"

# 2. The demo: the front-end's keys never reach the program, and closing ends a long run.
start_window demo
xdotool type -- 9
xdotool key Return
sleep 1.5
[[ $(title_of) == "traxplot - S"* ]] || fail "the demo did not start (title '$(title_of)')"
xdotool key F12
for _ in $(seq 20); do
    [[ $(title_of) == "traxplot - S"*" - screenshot saved as $PWD/traxplot-"*.png ]] && break
    sleep 0.1
done
# The demo's closure stands before the notice, and changes as the demo lays its track.
[[ $(title_of) == "traxplot - S"*" - screenshot saved as $PWD/traxplot-"*.png ]] ||
    fail "the title does not say where the screenshot went: '$(title_of)'"
shot_name=$(title_of)
shot_name=${shot_name#*saved as }
[[ -s $shot_name ]] || fail "F12 saved no screenshot as $shot_name"
echo "F12: the title says '$(title_of)'"
# The screenshot is the picture as the window shows it: the first window is its picture, 4:3.
read -r shot_width shot_height < <(od -An -tu1 -j16 -N8 "$shot_name" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
window_size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *//p')
[[ "${shot_width}x${shot_height}" == "$window_size" ]] ||
    fail "F12 saved a ${shot_width} x ${shot_height} picture; the window shows it at $window_size"
((shot_height % 200 == 0 && shot_width == (shot_height * 4 + 1) / 3)) ||
    fail "F12 saved a ${shot_width} x ${shot_height} picture, not 4:3 in whole multiples of 200 lines"
echo "F12: the screenshot is ${shot_width} x ${shot_height}, as the window shows it"
for _ in $(seq 60); do
    [[ $(title_of) == "traxplot - S"* && $(title_of) != *screenshot* ]] && break
    sleep 0.1
done
[[ $(title_of) == "traxplot - S"* && $(title_of) != *screenshot* ]] ||
    fail "the screenshot's notice stays in the title: '$(title_of)'"
for combo in F11 F11 alt+Return alt+Return; do
    xdotool key "$combo"
    sleep 0.4
done
[[ $(title_of) == "traxplot - S"* ]] || fail "F11, F12 or Alt+Enter ended the demo (title '$(title_of)')"
close_and_expect_exit "window during the demo"

# A screenshot that cannot be saved says why in the title: here the current folder is gone.
mkdir -p gone && cd gone || fail "cannot make $work/gone"
start_window gone
cd .. && rm -rf gone
xdotool key F12
for _ in $(seq 20); do
    [[ $(title_of) == "traxplot - screenshot not saved: "*"No such file or directory" ]] && break
    sleep 0.1
done
[[ $(title_of) == "traxplot - screenshot not saved: "*"No such file or directory" ]] ||
    fail "the title does not say why the screenshot was not saved: '$(title_of)'"
echo "F12 in a folder that is gone: the title says '$(title_of)'"
close_and_expect_exit "window after a screenshot not saved"

# A hundred presses of F11 and a close: the close comes first, the toggles are one or none.
start_window toggles
xdotool key --delay 0 $(printf 'F11 %.0s' $(seq 100))
close_and_expect_exit "window after 100 presses of F11"

# Ctrl+Break during the paced demo ends the program at the next line input, at once.
start_window break
xdotool type -- 9
xdotool key Return
sleep 1.5
[[ $(title_of) == "traxplot - S"* ]] || fail "break: the demo did not start (title '$(title_of)')"
xdotool key ctrl+Pause
wait_exit "$window_pid" 3 || fail "Ctrl+Break during the demo: the program did not end within 3 s"
status=0
wait "$window_pid" || status=$?
[[ $status -eq 0 ]] || fail "Ctrl+Break during the demo: exit status $status"
echo "Ctrl+Break during the demo ended the program with status 0"

# 3. F10 steps through the speeds: four times the pace, then unpaced, when the paced demo
# (half a minute) is over at once; the title says which is on.
start_window fast
xdotool type -- 9
xdotool key Return
sleep 1
xdotool key F10
for _ in $(seq 20); do
    [[ $(title_of) == "traxplot - S"*" (4x speed)" ]] && break
    sleep 0.1
done
[[ $(title_of) == "traxplot - S"*" (4x speed)" ]] || fail "after one F10 the title does not say '(4x speed)': '$(title_of)'"
echo "F10 once: the title says '$(title_of)'"
xdotool key F10
for _ in $(seq 100); do
    [[ $(title_of) == "traxplot (unpaced)" ]] && break
    sleep 0.1
done
[[ $(title_of) == "traxplot (unpaced)" ]] ||
    fail "10 s after the second F10 the unpaced demo should be over (title '$(title_of)')"
xdotool key F10
for _ in $(seq 20); do
    [[ $(title_of) == "traxplot" ]] && break
    sleep 0.1
done
[[ $(title_of) == "traxplot" ]] || fail "a third F10 does not bring back the screen's pace (title '$(title_of)')"
echo "F10 three times: unpaced, then the screen's pace again"
close_and_expect_exit "window after the speeds"

# 4. SIGTERM ends the window by the signal, status 128 + 15, not as a close with status 0.
start_window term
kill -TERM "$window_pid"
wait_exit "$window_pid" 3 || fail "SIGTERM: the process did not end within 3 s"
status=0
wait "$window_pid" || status=$?
[[ $status -eq 143 ]] || fail "SIGTERM: exit status $status, expected 143 (128 + 15)"
echo "SIGTERM ended the window with status 143"

# 5. The window gives memory back: after a resize far beyond the display and back, and fullscreen
# toggled there, it holds no more than 50 MB above what it held at 640 x 480 before.
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
start_window memory
xdotool windowsize "$window" 640 480
sleep 1.5
before=$(rss_kb "$window_pid")
xdotool windowsize "$window" 8000 8000
sleep 2
xdotool key --delay 200 $(printf 'F11 %.0s' $(seq 10))
sleep 1
xdotool windowsize "$window" 640 480
sleep 2
after=$(rss_kb "$window_pid")
echo "memory: ${before} kB at 640 x 480, ${after} kB after 8000 x 8000 and back"
((after - before <= 50 * 1024)) || fail "memory: $(((after - before) / 1024)) MB more at 640 x 480 after 8000 x 8000"
close_and_expect_exit "window after the resizes"

echo "window check passed"
