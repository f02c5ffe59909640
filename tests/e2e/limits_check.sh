#!/usr/bin/env bash
# Whole-program check of scripted runs against the limits of their surroundings: too little
# memory (exit 1 with a message, no output written, never an abort), a file-size limit (a full
# disk: exit 2, no temporary left), a FIFO nobody reads and a pipe that reads late under
# --max-seconds (exit 3 at the deadline, the other outputs as they were), a hard-linked output
# (every name shows the new contents) and the longest file names.
#   limits_check.sh TRAXPLOT WORKDIR
set -u
traxplot=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"

command -v prlimit >/dev/null || { echo "SKIP: prlimit is not installed"; exit $SKIP; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"

# 100,000 straight sections: a plan of some 15 MB of JSON.
printf '1\n1\n0\n0\n0\ncw\n1\n100000\n' >long.keys
printf '1\n' >short.keys

no_hidden_files() {
    local left
    left=$(find . -maxdepth 1 -name '.*' ! -name . | head -n 3)
    [[ -z $left ]] || fail "$1: hidden files left: $left"
}

# 1. Out of memory at every stage of the run, writing included.
for megabytes in 30 45 60 75 90 105 120 150; do
    rm -f plan.json state.json
    status=0
    prlimit --as=$((megabytes * 1000 * 1000)) "$traxplot" --keys long.keys --plan-json plan.json --state state.json \
        2>memory.err || status=$?
    case $status in
        0) [[ -s plan.json && -s state.json ]] || fail "memory $megabytes MB: status 0 without both outputs" ;;
        1) grep -q "out of memory" memory.err || fail "memory $megabytes MB: status 1 says $(cat memory.err)"
           [[ ! -e plan.json && ! -e state.json ]] || fail "memory $megabytes MB: an output was written" ;;
        *) fail "memory $megabytes MB: exit status $status ($(head -c 300 memory.err))" ;;
    esac
    no_hidden_files "memory $megabytes MB"
    echo "memory $megabytes MB: status $status"
done

# 2. A file-size limit is a full disk: the run fails, no temporary stays, SIGXFSZ ends nothing.
status=0
prlimit --fsize=100000 "$traxplot" --keys long.keys --plan-json lim.json --state lim.state 2>fsize.err || status=$?
[[ $status -eq 2 ]] || fail "file-size limit: exit status $status, expected 2 ($(cat fsize.err))"
grep -q "File too large" fsize.err || fail "file-size limit: $(cat fsize.err)"
[[ ! -e lim.json && ! -e lim.state ]] || fail "file-size limit: an output was written"
no_hidden_files "file-size limit"
echo "file-size limit: status 2, $(cat fsize.err)"

# 3. A FIFO nobody opens for reading, under --max-seconds: status 3 at the deadline, and the
# other output as it was.
mkfifo nobody.fifo
echo earlier >screen.txt
started=$SECONDS
status=0
timeout 20 "$traxplot" --keys short.keys --screen-text screen.txt --state nobody.fifo --max-seconds 1 2>fifo.err ||
    status=$?
[[ $status -eq 3 ]] || fail "FIFO without a reader: exit status $status, expected 3 ($(cat fifo.err))"
((SECONDS - started <= 3)) || fail "FIFO without a reader: $((SECONDS - started)) s"
[[ $(cat screen.txt) == earlier ]] || fail "FIFO without a reader: the other output changed"
echo "FIFO without a reader: status 3, $(cat fifo.err)"

# 4. A pipe that reads only after 4 s: status 3 at the deadline of 1 s.
started=$SECONDS
status=$( (timeout 20 "$traxplot" --keys long.keys --plan-svg - --max-seconds 1 2>pipe.err; echo $? >pipe.status) |
    (sleep 4; cat >/dev/null); cat pipe.status)
[[ $status -eq 3 ]] || fail "late pipe: exit status $status, expected 3 ($(cat pipe.err))"
echo "late pipe: status 3 after $((SECONDS - started)) s (the reader's 4 s included), $(cat pipe.err)"

# 5. A hard-linked output: both names show the new state.
echo earlier >h1.json
ln h1.json h2.json
"$traxplot" --keys short.keys --state h1.json || fail "hard link: the run failed"
cmp -s h1.json h2.json || fail "hard link: the second name keeps the old contents"
no_hidden_files "hard link"
echo "hard link: both names show the new state"

# 6. The longest names a file system takes.
for length in 243 245 255; do
    name=$(printf 'n%.0s' $(seq "$length"))
    "$traxplot" --keys short.keys --state "$name" --screen-text "s$length.txt" 2>name.err ||
        fail "a $length-byte name: $(cat name.err)"
    "$traxplot" --keys short.keys --state "$name" --screen-text "s$length.txt" 2>name.err ||
        fail "a $length-byte name, replaced: $(cat name.err)"
    rm -f "$name"
done
no_hidden_files "long names"
echo "names of 243 to 255 bytes: written and replaced"

echo "limits check passed"
