#!/usr/bin/env bash
# CI fuzzing: builds the five fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), replays the kept regression inputs with a fixed seed, then runs
# each target for a short, fixed number of inputs from its seed corpus, all side by side,
# with a new seed every run (printed first), so that every run searches new ground. Any crash,
# leak, hang or sanitizer report fails the script; the input that showed it is left in
# build/fuzz/artifacts/<target>/, and FUZZ_SEED=N repeats the run that found it.
#
#   fuzz/ci-fuzz.sh            FUZZ_RUNS_SCALE=10 fuzz/ci-fuzz.sh (ten times the inputs)
#   FUZZ_SEED=12345 fuzz/ci-fuzz.sh (the run of that seed again)
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages cmake make clang-14 libclang-rt-14-dev libpng-dev nlohmann-json3-dev

jobs=$(nproc 2> /dev/null || echo 4)
log=$(mktemp)
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "$jobs"; } > "$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"

build=build/fuzz
scale=${FUZZ_RUNS_SCALE:-1}
# A seed of its own for every run, from the clock and the process, unless one is given.
seed=${FUZZ_SEED:-$(( ($(date +%s) * 32768 + $$ % 32768) % 4294967295 + 1 ))}
echo "ci-fuzz: seed $seed (FUZZ_SEED=$seed fuzz/ci-fuzz.sh repeats this run)"
# Inputs per target, so that each takes some 30 to 60 seconds on one core.
declare -A runs=([numbers]=$((1000000 * scale)) [line_input]=$((300000 * scale)) [whole_program]=$((20000 * scale))
                 [command_line]=$((20000 * scale)) [terminal_keys]=$((600000 * scale)))
# The command-line target's own messages and standard output are dropped (libFuzzer keeps its
# reports); its runs are cut at 0.05 s each by --max-seconds.
declare -A extra=([numbers]="" [line_input]="" [whole_program]="-dict=fuzz/key_script.dict"
                  [command_line]="-close_fd_mask=3" [terminal_keys]="-dict=fuzz/terminal_keys.dict")
targets=(numbers line_input whole_program command_line terminal_keys)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for target in "${targets[@]}"; do
  fuzzer=$build/fuzz/${target}_fuzz
  if compgen -G "fuzz/regressions/$target/*" > /dev/null; then
    # The replay keeps a fixed seed: the same inputs, the same way, every time.
    if ! "$fuzzer" -runs=1 -seed=1 fuzz/regressions/"$target"/* > "$work/$target-replay.log" 2>&1; then
      echo "ci-fuzz: $target: a regression input fails again" >&2
      tail -n 40 "$work/$target-replay.log" >&2
      status=1
    fi
  fi
done

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target" "$build/artifacts/$target"
  # New inputs go to the scratch folder first named, never into the kept corpus.
  # shellcheck disable=SC2086
  "$build/fuzz/${target}_fuzz" -runs="${runs[$target]}" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" ${extra[$target]} \
    "$work/$target" "fuzz/corpus/$target" > "$work/$target.log" 2>&1 &
  pids+=($!)
done

for i in "${!pids[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "ci-fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$') inputs, nothing found"
  else
    echo "ci-fuzz: $target: the fuzzer found a fault with seed $seed; input in $build/artifacts/$target/" >&2
    tail -n 60 "$work/$target.log" >&2
    status=1
  fi
done
exit $status
