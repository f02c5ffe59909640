#!/usr/bin/env bash
# Whole-program check of sessions in the terminal front-end, in tmux: a session typed with a demo
# interruption and an undo is kept in its file, which the scripted run replays to the very screen
# the pane showed; the session resumes at that screen and goes on; a file is complete after
# SIGKILL in the middle of a layout. Skips (77) only when tmux is missing.
#   session_terminal_check.sh TRAXPLOT PANE_TOOL WORKDIR
set -u
traxplot=$1 tool=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"

command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit $SKIP; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"
export LANG=C.UTF-8
socket="traxplot-e2e-session-$$"
t() { tmux -u -L "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null' EXIT

# Starts traxplot --terminal --session FILE in a fresh 80 x 25 pane and waits for SCREEN_TEXT.
start_pane() {
    local name=$1 file=$2 wanted=$3
    t kill-session -t main 2>/dev/null
    t new-session -d -s main -x 80 -y 25 "'$traxplot' --terminal --session '$file'; echo \$? >$name.status; sleep 600"
    t set-option -t main status off
    for _ in $(seq 100); do
        pane_pid=$(t display -p -t main '#{pane_pid}')
        traxplot_pid=$(child_pid "$pane_pid")
        [[ -n $traxplot_pid ]] && t capture-pane -p -t main | grep -qF -- "$wanted" && return 0
        sleep 0.1
    done
    fail "$name: '$wanted' did not appear: $(t capture-pane -p -t main)"
}

wait_for_pane_text() {
    for _ in $(seq 100); do
        t capture-pane -p -t main | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "'$1' did not appear: $(t capture-pane -p -t main)"
}

# Answers, each ended with Enter, a moment apart as typed by hand.
answer() {
    local value
    for value in "$@"; do
        t send-keys -t main -l -- "$value"
        t send-keys -t main Enter
        sleep 0.3
    done
}

# The pane shows what the scripted run of FILE ends with.
expect_pane_is_replay_of() {
    local file=$1 what=$2 matched=0
    "$traxplot" --keys "$file" --screen-image expected.png --screen-text expected.txt --state expected.json ||
        fail "$what: the scripted run of $file failed"
    for _ in $(seq 60); do
        t capture-pane -p -t main >pane.txt
        if "$tool" compare expected.txt expected.png expected.json 80 25 pane.txt >compare.txt 2>&1; then
            matched=1
            break
        fi
        sleep 0.5
    done
    cat compare.txt
    ((matched)) || fail "$what: the pane differs from the scripted run of $file (see $work/pane.txt)"
    echo "$what: the pane is the screen of traxplot --keys $file"
}

wait_status() {
    for _ in $(seq 50); do
        [[ -s $1.status ]] && return 0
        sleep 0.1
    done
    fail "$1: traxplot did not end"
}

# 1. A session with a demo interruption and an undo.
start_pane typed s.keys "Select (1,2 or 9"
answer 9
sleep 1.5
t capture-pane -p -t main | grep -qF "Select (1,2 or 9" && fail "the demo did not start"
t send-keys -t main -l x
wait_for_pane_text "Select (1,2 or 9"
answer 1 1 0 0 0 cw 3 3
sleep 2
answer 1 2
sleep 2
t send-keys -t main C-z
sleep 1
answer 4
sleep 1
text=$(cat s.keys; printf x)
text=${text%x}
# The poll that took the x counts towards the next hold, as every poll does in a key script.
[[ $text =~ ^9$'\n'\{Hold\ [0-9]+\}x(\{Hold\ 1\})?1$'\n'1$'\n'0$'\n'0$'\n'0$'\n'cw$'\n'3$'\n'3$'\n'4$'\n'$ ]] ||
    fail "the session file holds '$text'"
echo "the session file holds the keys, the demo's hold and the undo: $(tr '\n' ' ' <s.keys)"
expect_pane_is_replay_of s.keys "after the undo"
# The row below the picture gives the layout's parts, size and open ends, when there is one to spare.
t resize-window -t main -x 80 -y 26
wait_for_pane_text "4 parts, 2 ft 1.2 in x 1 ft 8 in, 2 open ends"
t resize-window -t main -x 80 -y 25
# Ctrl+C ends the program; it is not kept.
cp s.keys before-end.keys
t send-keys -t main C-c
wait_status typed
cmp -s s.keys before-end.keys || fail "the key that ended the program was kept: $(cat -A s.keys)"

# 2. Resumed: the same screen, and the session goes on.
start_pane resumed s.keys "TK"
expect_pane_is_replay_of before-end.keys "resumed"
answer 3 1
sleep 1
[[ $(cat s.keys; printf x) == "$(cat before-end.keys)"$'\n3\n1\nx' ]] || fail "the resumed session did not go on in its file: $(cat -A s.keys)"
expect_pane_is_replay_of s.keys "resumed and gone on"
# A signal ends the program from outside: nothing typed is dropped.
kill -TERM "$traxplot_pid"
wait_status resumed
[[ $(cat s.keys; printf x) == "$(cat before-end.keys)"$'\n3\n1\nx' ]] || fail "SIGTERM dropped a key: $(cat -A s.keys)"

# 3. Killed in the middle of a layout: every key typed is in the file.
start_pane killed k.keys "Select (1,2 or 9"
answer 1 1 0 0 0 cw 3 12
sleep 0.5
kill -KILL "$traxplot_pid"
wait_status killed
[[ $(cat killed.status) == 137 ]] || fail "killed: exit status $(cat killed.status)"
[[ $(cat k.keys; printf x) == $'1\n1\n0\n0\n0\ncw\n3\n12\nx' ]] || fail "after SIGKILL the session file holds $(cat -A k.keys)"
"$traxplot" --keys k.keys --state killed.json || fail "the killed session's file does not replay"
grep -q '"FC": 12' killed.json || fail "the killed session's replay did not lay the twelve curves: $(cat killed.json)"
echo "after SIGKILL the session file holds every key typed"

echo "terminal session check passed"
