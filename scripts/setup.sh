# Shared by ./run and ./test: make sure the Debian packages a step needs are installed.
# Usage: ensure_packages PKG...   (installs with apt-get when it may, else says the one line to run)

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local runner=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      runner=(sudo)
    else
      echo "traxplot needs these Debian packages; install them with:" >&2
      echo "  sudo apt-get install -y ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}" >&2
  if ! "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/tmp/traxplot-apt.log 2>&1; then
    "${runner[@]}" apt-get update -q >>/tmp/traxplot-apt.log 2>&1 || true
    "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >>/tmp/traxplot-apt.log 2>&1 || {
      echo "apt-get failed; see /tmp/traxplot-apt.log" >&2
      return 1
    }
  fi
}

BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libpng-dev nlohmann-json3-dev libcairo2-dev)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xdotool x11-utils tmux
               imagemagick groff-base man-db desktop-file-utils dpkg-dev binutils file clang clang-format clang-tidy librsvg2-bin
               poppler-utils)

# The web page: emscripten builds it, Chromium (driven by Node and Playwright) checks it, Python
# serves it. Node and npm only where they are missing: a Node from elsewhere brings its own npm.
WEB_PACKAGES=(emscripten chromium python3)
command -v node >/dev/null 2>&1 || WEB_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || WEB_PACKAGES+=(npm)

# Says what a step is doing, on standard error so that a program's own output stays its own.
say_phase() {
  echo "traxplot: $*" >&2
}

# How many compilers run at once: all the processors unless TRAXPLOT_JOBS says otherwise.
build_jobs() {
  echo "${TRAXPLOT_JOBS:-$(nproc)}"
}

# Shows the build's own percentage as it goes: one line rewritten in place on a terminal, a line
# for every tenth otherwise (a log, CI). Reads the build's output on standard input.
show_build_progress() {
  local line percent shown=-1
  while IFS= read -r line; do
    [[ $line =~ ^\[\ *([0-9]+)%\] ]] || continue
    percent=${BASH_REMATCH[1]}
    if [ -t 2 ]; then
      printf '\r  %3d%%' "$percent" >&2
    elif (( percent / 10 > shown / 10 )); then
      printf '  %3d%%\n' "$percent" >&2
    fi
    shown=$percent
  done
  if [ -t 2 ] && (( shown >= 0 )); then printf '\n' >&2; fi
}

# Configures a preset once, then builds it (or only TARGET...), with a line for each phase and the
# build's percentage; the compiler's output is printed only on failure.
# Usage: build_preset PRESET [TARGET...]
build_preset() {
  local -
  set -o pipefail
  local preset=$1
  shift
  local log
  log=$(mktemp)
  if [ ! -f "build/$preset/CMakeCache.txt" ]; then
    say_phase "configuring build/$preset (once)"
    cmake --preset "$preset" >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; return 1; }
  fi
  local what="everything"
  local target_options=()
  if [ $# -gt 0 ]; then
    what="$*"
    target_options=(--target "$@")
  fi
  say_phase "building $what in build/$preset"
  if ! cmake --build --preset "$preset" -j "$(build_jobs)" "${target_options[@]}" 2>&1 | tee "$log" |
    show_build_progress; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}
