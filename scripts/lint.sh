#!/usr/bin/env bash
# The house's lint, as CI runs it: clang-format must leave every C++ file as it is, and clang-tidy
# (bugprone, performance; .clang-tidy) must find nothing in the sources. Usage: scripts/lint.sh
# [BUILD_DIR], the build folder whose compile_commands.json clang-tidy reads (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
format=$(command -v clang-format-14 || command -v clang-format) || { echo "lint: clang-format is not installed" >&2; exit 1; }
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy) || { echo "lint: run-clang-tidy is not installed" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "lint: no $build/compile_commands.json; build first" >&2; exit 1; }

mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
echo "lint: clang-format over ${#files[@]} files"
"$format" --dry-run --Werror "${files[@]}"

# The web front-end is compiled by emscripten only; its compile commands are not in a native build.
echo "lint: clang-tidy over the sources"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$tidy" -p "$build" -j "$(nproc)" -quiet "$PWD/src/(data|screen|plot|flow|app|plan|frontends/(common|scripted|terminal|window|window_module))/" \
      >"$log" 2>&1 || grep -q -E '(warning|error): ' "$log"; then
  grep -E -A3 '(warning|error): ' "$log" | head -n 200 >&2
  echo "lint: clang-tidy found the above" >&2
  exit 1
fi
echo "lint: clean"
