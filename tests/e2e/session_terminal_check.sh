#!/usr/bin/env bash
# Whole-program check of sessions in the terminal front-end, in tmux: a session typed with a demo
# interruption and an undo is kept in its file, which the scripted run replays to the very screen
# the pane showed; the session resumes at that screen and goes on; a file is complete after
# SIGKILL in the middle of a layout; a second program on the file is refused; on a full disk (a
# file-size limit) the file keeps whole keys and resumes; a Ctrl+C typed while the program draws
# is not kept when a signal ends it then; a stopped program that a shell's `kill %1` ends does end.
# Skips (77) only when tmux is missing.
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

# Starts traxplot --terminal --session FILE in a fresh 80 x 25 pane and waits for SCREEN_TEXT;
# $launcher, when set, is put before the program.
launcher=""
start_pane() {
    local name=$1 file=$2 wanted=$3
    t kill-session -t main 2>/dev/null
    t new-session -d -s main -x 80 -y 25 "$launcher '$traxplot' --terminal --session '$file'; echo \$? >$name.status; sleep 600"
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
# F10 steps through the speeds, and the status line says which is on.
t send-keys -t main F10
wait_for_pane_text "4 parts, 2 ft 1.2 in x 1 ft 8 in, 2 open ends - 4x speed"
t send-keys -t main F10
wait_for_pane_text "4 parts, 2 ft 1.2 in x 1 ft 8 in, 2 open ends - unpaced"
t send-keys -t main F10
for _ in $(seq 50); do
    t capture-pane -p -t main | grep -qE "4x speed|unpaced" || break
    sleep 0.1
done
t capture-pane -p -t main | grep -qE "4x speed|unpaced" && fail "a third F10 leaves the speed in the status line"
echo "F10 in the terminal: 4x speed, unpaced, the screen's pace again, each said in the status line"
t resize-window -t main -x 80 -y 25
# Ctrl+C ends the program; it is not kept.
cp s.keys before-end.keys
t send-keys -t main C-c
wait_status typed
cmp -s s.keys before-end.keys || fail "the key that ended the program was kept: $(cat -A s.keys)"

# 2. Resumed: the same screen, and the session goes on.
start_pane resumed s.keys "TK"
expect_pane_is_replay_of before-end.keys "resumed"
# F3, to the plan and back, is not kept.
t send-keys -t main F3
sleep 0.3
t send-keys -t main F3
sleep 0.3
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

# 4. One program owns a session file: a second one is refused and says which process has it.
start_pane owner o.keys "Select (1,2 or 9"
answer 1
status=0
"$traxplot" --terminal --session o.keys </dev/null >second.out 2>second.err || status=$?
[[ $status -eq 2 ]] || fail "a second program on the session: exit status $status ($(cat second.err))"
grep -qF "is in use by process $traxplot_pid" second.err || fail "a second program: $(cat second.err)"
[[ $(cat o.keys) == 1 ]] || fail "the second program changed the session file: $(cat -A o.keys)"
echo "a second program on the session file: $(cat second.err)"
kill -TERM "$traxplot_pid"
wait_status owner

# 5. A full disk, as a file-size limit: the file keeps whole keys, the status row says the session
# is not saved, and the file resumes.
printf '1\n1\n0\n0\n0\ncw\n' >full.keys
launcher="prlimit --fsize=15"
start_pane full full.keys "TK"
launcher=""
t send-keys -t main -l 3
sleep 0.3
t send-keys -t main Home
# The status row, below the picture when there is one to spare.
t resize-window -t main -x 80 -y 26
wait_for_pane_text "session not saved"
[[ $(cat full.keys; printf x) == $'1\n1\n0\n0\n0\ncw\n3x' ]] || fail "full disk: the session file holds $(cat -A full.keys)"
kill -TERM "$traxplot_pid"
wait_status full
"$traxplot" --keys full.keys --state full.json || fail "full disk: the session file does not replay"
echo "full disk: the session file keeps whole keys ($(cat -A full.keys)) and replays"

# 6. Ctrl+C typed while a long run draws, then SIGTERM: the file does not end in the Ctrl+C, so
# it resumes where the program stood instead of ending at once.
start_pane drawing d.keys "Select (1,2 or 9"
answer 1 1 0 0 0 cw 3 3000
sleep 0.5
t send-keys -t main C-c
sleep 0.3
kill -TERM "$traxplot_pid"
wait_status drawing
grep -qF "{Ctrl+C}" d.keys && fail "the Ctrl+C typed during the drawing was kept: $(cat -A d.keys)"
[[ $(cat d.keys; printf x) == $'1\n1\n0\n0\n0\ncw\n3\n3000\nx' ]] || fail "after Ctrl+C and SIGTERM: $(cat -A d.keys)"
echo "a Ctrl+C typed during the drawing is not kept when SIGTERM ends the program"

# 7. Stopped from a shell with job control, then ended as `kill %1` does (SIGTERM, SIGCONT): it
# ends, and does not stop again to give the terminal back.
t kill-session -t main 2>/dev/null
t new-session -d -s main -x 80 -y 25 "bash --norc --noprofile -i"
t set-option -t main status off
sleep 0.5
t send-keys -t main -l "'$traxplot' --terminal --session j.keys"
t send-keys -t main Enter
traxplot_pid=""
for _ in $(seq 100); do
    traxplot_pid=$(child_pid "$(t display -p -t main '#{pane_pid}')")
    [[ -n $traxplot_pid ]] && t capture-pane -p -t main | grep -qF "Select (1,2 or 9" && break
    sleep 0.1
done
[[ -n $traxplot_pid ]] || fail "job control: traxplot did not start"
kill -TSTP "$traxplot_pid"
sleep 0.5
grep -q '^State:.*T' "/proc/$traxplot_pid/status" || fail "job control: SIGTSTP did not stop the program"
kill -TERM "$traxplot_pid"
kill -CONT "$traxplot_pid"
wait_exit "$traxplot_pid" 3 || fail "job control: SIGTERM and SIGCONT did not end the stopped program ($(grep State "/proc/$traxplot_pid/status"))"
echo "a stopped program ended by SIGTERM and SIGCONT ends"

echo "terminal session check passed"
