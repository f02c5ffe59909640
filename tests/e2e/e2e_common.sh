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
