#!/usr/bin/env bash
# Whole-program check of the terminal front-end in tmux: types the key script with send-keys,
# compares the captured pane with the text and braille drawing expected from the scripted run's
# screen, measures the idle CPU at "TK", and checks that the terminal is restored (settings,
# normal screen, visible cursor) after a normal end, after Ctrl+C, after Ctrl+Break during the
# paced demo and after every signal whose default ends the process; a terminal that stops reading
# holds off no SIGTERM (STUCK_TOOL); a display that cannot be reached leaves the planner to the
# terminal; F3 shows the plan and F3 again the same screen. Skips (77) only when tmux is missing.
#   terminal_check.sh TRAXPLOT PANE_TOOL KEYS WORKDIR STUCK_TOOL
set -u
traxplot=$1 tool=$2 keys=$3 work=$4 stuck_tool=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"

command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit $SKIP; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"
export LANG=C.UTF-8
socket="traxplot-e2e-$$"
t() { tmux -u -L "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null' EXIT

"$traxplot" --keys "$keys" --screen-image expected.png --screen-text expected.txt --state expected.json ||
    fail "the scripted run failed"

# Starts traxplot --terminal (or the command given) in a fresh 80 x 25 pane, recording the
# terminal settings before and after it and its exit status. No core files: crash signals are
# among those sent.
start_pane() {
    local name=$1 command=${2:-"'$traxplot' --terminal"}
    t kill-session -t main 2>/dev/null
    rm -f "$name".*
    t new-session -d -s main -x 80 -y 25 \
        "ulimit -c 0; stty -a >$name.before; $command; echo \$? >$name.status; stty -a >$name.after; sleep 600"
    t set-option -t main status off
    for _ in $(seq 100); do
        pane_pid=$(t display -p -t main '#{pane_pid}')
        traxplot_pid=$(child_pid "$pane_pid")
        [[ -n $traxplot_pid ]] && t capture-pane -p -t main | grep -q 'Select (1,2 or 9' && return 0
        sleep 0.1
    done
    fail "$name: the setup screen did not appear: $(t capture-pane -p -t main)"
}

wait_for_pane_text() {
    for _ in $(seq 100); do
        t capture-pane -p -t main | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "'$1' did not appear: $(t capture-pane -p -t main)"
}

tmux_key() {
    case $1 in
        Ins) echo IC ;;
        Del) echo DC ;;
        Backspace) echo BSpace ;;
        Ctrl+Break) echo 'C-\' ;;
        Ctrl+C) echo C-c ;;
        Ctrl+*) echo "C-${1#Ctrl+}" ;;
        *) echo "$1" ;;
    esac
}

expect_restored() {
    local name=$1
    for _ in $(seq 50); do
        [[ -s $name.after ]] && break
        sleep 0.1
    done
    [[ -s $name.after ]] || fail "$name: traxplot did not end"
    cmp -s "$name.before" "$name.after" || fail "$name: terminal settings not restored: $(diff "$name.before" "$name.after")"
    [[ $(t display -p -t main '#{alternate_on}') == 0 ]] || fail "$name: still on the alternate screen"
    [[ $(t display -p -t main '#{cursor_flag}') == 1 ]] || fail "$name: the cursor is left hidden"
    echo "$name: terminal restored, exit status $(cat "$name.status")"
}

# 1. The layout typed into the terminal matches the scripted run.
start_pane layout
burst=0
while read -r kind value; do
    case $kind in
        burst) burst=1 ;;
        text) t send-keys -t main -l -- "$value" ;;
        key)
            t send-keys -t main "$(tmux_key "$value")"
            ((burst == 0)) && [[ $value == Enter ]] && sleep 0.3
            ;;
    esac
done < <(key_steps "$keys")

matched=0
for _ in $(seq 60); do
    t capture-pane -p -t main >pane.txt
    if "$tool" compare expected.txt expected.png expected.json 80 25 pane.txt >compare.txt 2>&1; then
        matched=1
        break
    fi
    sleep 0.5
done
cat compare.txt
((matched)) || fail "the pane differs from the scripted run's screen (see $work/pane.txt)"

# A terminal twice as large both ways shows the canvas at twice the detail, drawn anew at once.
t resize-window -t main -x 160 -y 50
matched=0
for _ in $(seq 20); do
    sleep 0.3
    t capture-pane -p -t main >pane-large.txt
    if "$tool" compare expected.txt expected.png expected.json 160 50 pane-large.txt >compare.txt 2>&1; then
        matched=1
        break
    fi
done
cat compare.txt
((matched)) || fail "at 160 x 50 the pane differs from the scripted run's screen (see $work/pane-large.txt)"

# F3 shows the plan to scale in the screen's place, and F3 again the very screen shown before.
t send-keys -t main F3
matched=0
for _ in $(seq 20); do
    sleep 0.2
    t capture-pane -p -t main >pane-plan.txt
    cmp -s pane-large.txt pane-plan.txt || { matched=1 && break; }
done
((matched)) || fail "F3 does not show the plan in the terminal"
grep -q "TK" pane-plan.txt && fail "F3 still shows the screen's text (see $work/pane-plan.txt)"
t send-keys -t main F3
matched=0
for _ in $(seq 20); do
    sleep 0.2
    t capture-pane -p -t main >pane-back.txt
    cmp -s pane-large.txt pane-back.txt && matched=1 && break
done
((matched)) || fail "F3 again does not show the screen as before (see $work/pane-back.txt)"
echo "F3: the plan in the screen's place, and F3 again the same screen"
t resize-window -t main -x 80 -y 25

check_idle_cpu "$traxplot_pid" "terminal at TK"

# Quit to the setup screen and end there: the last screen stays in the terminal.
t send-keys -t main 0 Enter
wait_for_pane_text "Quit"
t send-keys -t main Y Enter
wait_for_pane_text "Select (1,2 or 9"
t send-keys -t main Enter
expect_restored layout
[[ $(cat layout.status) == 0 ]] || fail "layout: exit status $(cat layout.status)"
t capture-pane -p -t main | grep -qF "Select (1,2 or 9, else Quit) ?" || fail "the last screen was not left in the terminal"

# 2. Ctrl+C at a line input ends the program with "*Break*".
start_pane break
t send-keys -t main -l 12
t send-keys -t main C-c
expect_restored break
[[ $(cat break.status) == 0 ]] || fail "break: exit status $(cat break.status)"
t capture-pane -p -t main | grep -qF "12*Break*" || fail "break: '*Break*' is not behind the typed text"

# 3. A signal ends it too, and the terminal is still restored.
start_pane signal
kill -TERM "$traxplot_pid"
expect_restored signal
[[ $(cat signal.status) == 143 ]] || fail "signal: exit status $(cat signal.status), expected 143 (SIGTERM)"

# Every signal whose default ends the process: the crash signals through their handler, the
# others through the loop; each ends it by the signal, with the terminal restored.
# SIGXFSZ is the one left out: traxplot ignores it, so that a file-size limit is a failed write.
for signal in INT TERM HUP QUIT USR1 USR2 ALRM PIPE ABRT SEGV BUS FPE ILL TRAP SYS XCPU VTALRM PROF RTMIN; do
    start_pane "signal-$signal"
    kill -s "$signal" "$traxplot_pid"
    expect_restored "signal-$signal"
    expected=$((128 + $(kill -l "$signal")))
    [[ $(cat "signal-$signal.status") == "$expected" ]] ||
        fail "SIG$signal: exit status $(cat "signal-$signal.status"), expected $expected"
done

start_pane signal-XFSZ
kill -s XFSZ "$traxplot_pid"
sleep 0.5
kill -0 "$traxplot_pid" 2>/dev/null || fail "SIGXFSZ ended the program: it is to be ignored"
kill -TERM "$traxplot_pid"
expect_restored signal-XFSZ
echo "SIGXFSZ: ignored"

# 4. Ctrl+Break during the paced demo (half a minute long) stops it and ends the program at the
# setup screen's line input.
start_pane demo-break
t send-keys -t main 9 Enter
sleep 1.5
t send-keys -t main 'C-\'
expect_restored demo-break
[[ $(cat demo-break.status) == 0 ]] || fail "demo-break: exit status $(cat demo-break.status)"
t capture-pane -p -t main | grep -qF "*Break*" || fail "demo-break: no '*Break*': $(t capture-pane -p -t main)"

# 5. A terminal that stops reading: SIGTERM is not held off by a write, and the modes come back.
"$stuck_tool" "$traxplot" never || fail "a terminal that stops reading holds the program"
"$stuck_tool" "$traxplot" later || fail "a terminal that stops reading for a while loses the leave sequence"

# 6. A display named that cannot be reached: the planner plays in the terminal, and says why.
start_pane display "env -u WAYLAND_DISPLAY DISPLAY=:987654 '$traxplot'"
t send-keys -t main Enter
expect_restored display
[[ $(cat display.status) == 0 ]] || fail "display: exit status $(cat display.status)"
t capture-pane -p -J -t main | grep -qF "cannot reach the display :987654 for the window; playing in the terminal" ||
    fail "display: the fallback is not told: $(t capture-pane -p -t main)"

# 7. A terminal too small is told so, and the picture comes back when it grows.
start_pane small
t resize-window -t main -x 60 -y 20
wait_for_pane_text "needs a terminal of at least 80 x 25"
t resize-window -t main -x 80 -y 25
wait_for_pane_text "Select (1,2 or 9"

# 8. A terminal of exactly 80 x 25 has no row for the status line: the closure and the notices go
# in the terminal's title, which is saved first and given back at the end.
wait_for_title() {
    local title
    for _ in $(seq 100); do
        title=$(t display -p -t main '#{pane_title}')
        # shellcheck disable=SC2053 # the argument is a pattern
        [[ $title == $1 ]] && return 0
        sleep 0.1
    done
    fail "the title is '$title', not '$1'"
}
start_pane title "printf '\\033]2;the shell title\\033\\\\'; '$traxplot' --terminal"
wait_for_title "traxplot"
t send-keys -t main 1 Enter 1 Enter 0 Enter 0 Enter 0 Enter cw Enter 3 Enter 12 Enter
wait_for_title "traxplot - 12 parts, 3 ft 4 in x 3 ft 4 in, closed"
t send-keys -t main F10
wait_for_title "traxplot - 12 parts, 3 ft 4 in x 3 ft 4 in, closed - 4x speed"
# With a row to spare the status goes back under the picture, and the title back to the shell's.
t resize-window -t main -x 80 -y 26
wait_for_title "the shell title"
wait_for_pane_text "closed - 4x speed"
t resize-window -t main -x 80 -y 25
wait_for_title "traxplot - 12 parts, 3 ft 4 in x 3 ft 4 in, closed - 4x speed"
t send-keys -t main C-c
expect_restored title
wait_for_title "the shell title"
# A crash gives the title back too, from its handler.
start_pane title-crash "printf '\\033]2;the shell title\\033\\\\'; '$traxplot' --terminal"
wait_for_title "traxplot"
kill -SEGV "$traxplot_pid"
expect_restored title-crash
wait_for_title "the shell title"

echo "terminal check passed"
