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

# Configure (once) and build one preset quietly; prints the compiler's output only on failure.
build_preset() {
  local preset=$1
  local log
  log=$(mktemp)
  if [ ! -f "build/$preset/CMakeCache.txt" ]; then
    cmake --preset "$preset" >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; return 1; }
  fi
  cmake --build --preset "$preset" -j "$(nproc)" >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; return 1; }
  rm -f "$log"
}
