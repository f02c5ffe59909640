#!/bin/sh
# Builds the traxplot .deb from a configured and built tree, installs it on this machine with
# apt-get, runs the installed program (--version, a scripted demo, and a window through the
# installed window module: on a virtual display when Xvfb and xdotool are there), and removes it
# again. Needs root and the packages dpkg-dev, man-db and desktop-file-utils.
# Usage: packaging/ci-package.sh BUILD_DIR
set -eu

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $0 BUILD_DIR (a configured and built traxplot tree)" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "no project version in $build_dir/CMakeCache.txt" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb_dir="$build_dir/deb"
scratch=$(mktemp -d)
export DEBIAN_FRONTEND=noninteractive

step() { printf '== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

installed=no
xvfb_pid=""
window_pid=""
cleanup() {
  status=$?
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  if [ "$installed" = yes ]; then
    step "removing traxplot after a failure"
    apt-get remove -y traxplot >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
  exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

step "building traxplot_${version}_${arch}.deb"
rm -rf "$deb_dir"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$deb_dir"
deb="$deb_dir/traxplot_${version}_${arch}.deb"
[ -f "$deb" ] || fail "cpack did not make $deb"
dpkg-deb --info "$deb"

# A traxplot left from an earlier run would make apt-get keep the old files.
if dpkg-query -W -f='${Status}' traxplot 2>/dev/null | grep -q 'install ok installed'; then
  step "removing an earlier traxplot"
  apt-get remove -y traxplot
fi

step "installing the package"
installed=yes
(cd "$deb_dir" && apt-get install -y "./traxplot_${version}_${arch}.deb")
[ "$(dpkg-query -W -f='${Version}' traxplot)" = "$version" ] || fail "dpkg does not show traxplot $version"
[ -x /usr/bin/traxplot ] || fail "/usr/bin/traxplot is not there"

step "traxplot --version"
shown=$(/usr/bin/traxplot --version) || fail "traxplot --version exited with $?"
printf '%s\n' "$shown"
printf '%s\n' "$shown" | grep -qF "$version" || fail "--version does not show $version"

step "scripted demo run"
printf '9\n{Hold 40}{Stop}' | /usr/bin/traxplot --keys - --state "$scratch/demo.json" \
  || fail "the scripted demo exited with $?"
[ -s "$scratch/demo.json" ] || fail "the scripted demo wrote no state"
grep -Eq '"CommandSource"[[:space:]]*:[[:space:]]*"demo"' "$scratch/demo.json" \
  || fail "the state after 40 demo items does not show CommandSource demo: $(cat "$scratch/demo.json")"

step "the installed window module"
module=$(dpkg -L traxplot | grep '/traxplot-window\.so$') || fail "the package installs no traxplot-window.so"
printf '%s\n' "$module"
dpkg-query -W -f='${Depends}\n' traxplot | grep -q 'libsdl2' || fail "Depends does not name SDL2 for the module"
ldd /usr/bin/traxplot 2>&1 | grep -q SDL && fail "/usr/bin/traxplot itself links SDL2"
# Where /usr/bin/traxplot is the static program, the window is run by the full program beside the module.
if full=$(dpkg -L traxplot | grep '/traxplot-full$'); then
  printf '%s\n' "$full"
  [ -x "$full" ] || fail "$full is not executable"
  ldd "$full" | grep -q SDL && fail "$full itself links SDL2"
fi
# On a display that is not there, it is SDL in the module that refuses, so the module was found.
refused=$(env -u WAYLAND_DISPLAY DISPLAY=:32767 SDL_VIDEODRIVER=x11 /usr/bin/traxplot --window </dev/null 2>&1) &&
  fail "traxplot --window without a display exited with 0"
[ "$refused" = "traxplot: cannot reach the display :32767 for the window" ] ||
  fail "the installed traxplot did not load its window module: $refused"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  [ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  DISPLAY=":$(head -n 1 "$scratch/display")" SDL_AUDIODRIVER=dummy /usr/bin/traxplot </dev/null >"$scratch/window.log" 2>&1 &
  window_pid=$!
  window=$(DISPLAY=":$(head -n 1 "$scratch/display")" timeout 20 xdotool search --sync --onlyvisible \
           --pid "$window_pid" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || fail "the installed traxplot opened no window: $(cat "$scratch/window.log")"
  printf 'window %s opened on the virtual display\n' "$window"
  kill "$window_pid"; wait "$window_pid" 2>/dev/null || true
  window_pid=""
  kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
else
  echo "no Xvfb or xdotool: the window itself is not opened"
fi

step "installed man page and desktop entry"
MANPAGER=cat MANWIDTH=80 man traxplot >/dev/null || fail "man traxplot finds no page"
desktop-file-validate /usr/share/applications/traxplot.desktop || fail "the installed desktop entry is not valid"

step "removing the package"
apt-get remove -y traxplot
installed=no
[ ! -e /usr/bin/traxplot ] || fail "/usr/bin/traxplot is still there after removal"
dpkg-query -W -f='${Status}' traxplot 2>/dev/null | grep -q 'install ok installed' \
  && fail "dpkg still lists traxplot as installed"

step "package check passed: traxplot_${version}_${arch}.deb"
