#!/bin/sh
# Builds the traxplot .deb from a configured and built tree, installs it on this machine with
# apt-get, runs the installed program (--version and a scripted demo), and removes it again.
# Needs root and the packages dpkg-dev, man-db and desktop-file-utils.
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
cleanup() {
  status=$?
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
