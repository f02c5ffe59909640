# Shared by the whole-program checks: reading a key script into typing steps, and measuring the
# CPU time a process uses. Sourced by window_check.sh and terminal_check.sh.

SKIP=77

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Prints the steps of a key script, one a line: "text CHARS", "key NAME", or "burst" where a
# comment says that typing ahead starts. A line break is the key Enter.
key_steps() {
    local data i=0 c name text=""
    data=$(cat "$1"; printf x)
    data=${data%x}
    flush() { if [[ -n $text ]]; then printf 'text %s\n' "$text"; text=""; fi; }
    while ((i < ${#data})); do
        c=${data:i:1}
        if [[ $c == "{" && ${data:i+1:1} == "{" ]]; then
            text+="{"; i=$((i + 2))
        elif [[ $c == "}" && ${data:i+1:1} == "}" ]]; then
            text+="}"; i=$((i + 2))
        elif [[ $c == "{" ]]; then
            name=${data:i+1}
            name=${name%%\}*}
            i=$((i + ${#name} + 2))
            flush
            case $name in
                "#"*"typed ahead"*) echo "burst" ;;
                "#"*) ;;
                *) echo "key $name" ;;
            esac
        elif [[ $c == $'\n' ]]; then
            flush; echo "key Enter"; i=$((i + 1))
        elif [[ $c == $'\r' ]]; then
            i=$((i + 1))
        else
            text+=$c; i=$((i + 1))
        fi
    done
    flush
}

# CPU time (user + system) of a process, in clock ticks.
cpu_ticks() {
    local stat
    stat=$(cat "/proc/$1/stat") || return 1
    stat=${stat##*) }
    # After the command name: field 3 is the state; utime and stime are fields 14 and 15.
    set -- $stat
    echo $((${12} + ${13}))
}

# Fails unless the process uses under 5 % of a core over 3 seconds.
check_idle_cpu() {
    local pid=$1 what=$2 before after hz used
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks "$pid") || fail "$what: process gone before the idle measurement"
    sleep 3
    after=$(cpu_ticks "$pid") || fail "$what: process gone during the idle measurement"
    used=$((after - before))
    # 5 % of 3 seconds is 0.15 s of CPU time.
    echo "$what: ${used} ticks of CPU time in 3 s while waiting (limit $((hz * 15 / 100)))"
    ((used * 100 < hz * 15)) || fail "$what uses $((used * 100 / (3 * hz))) % of a core while waiting for a key"
}

# Waits up to $2 seconds for a process to end; prints its exit status (as `wait` gives it).
wait_exit() {
    local pid=$1 limit=$2 waited=0
    while kill -0 "$pid" 2>/dev/null; do
        if ((waited >= limit * 10)); then return 1; fi
        sleep 0.1
        waited=$((waited + 1))
    done
    return 0
}

# The first child process of a process, from /proc (field 4 of stat is the parent).
child_pid() {
    local stat fields parent
    for stat in /proc/[0-9]*/stat; do
        fields=$(cat "$stat" 2>/dev/null) || continue
        fields=${fields##*) }
        read -r _ parent _ <<<"$fields"
        if [[ $parent == "$1" ]]; then
            stat=${stat#/proc/}
            echo "${stat%/stat}"
            return 0
        fi
    done
}

# A display of our own, in the current folder: Xvfb picks a free number and tells it. Sets
# DISPLAY; every process in pids_to_end (Xvfb first, the check adds its windows) ends on exit.
end_started_processes() {
    for pid in "${pids_to_end[@]}"; do kill "$pid" 2>/dev/null; done
}
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
    pids_to_end=("$!")
    trap end_started_processes EXIT
    for _ in $(seq 100); do
        [[ -s display.txt ]] && break
        sleep 0.1
    done
    [[ -s display.txt ]] || fail "Xvfb did not start: $(cat xvfb.log)"
    export DISPLAY=":$(head -n 1 display.txt)"
    xdotool getmouselocation >/dev/null 2>&1 || fail "cannot reach Xvfb on $DISPLAY: $(cat xvfb.log)"
}
