#!/usr/bin/env bash
# Installs what Brevatel needs to build on Debian 12 or Ubuntu (through sudo
# when not root; nothing when all is there), then builds it into build/.
#
#   scripts/setup.sh            the programs, the Python module, the tests and the benchmarks (./test)
#   scripts/setup.sh programs   the two programs alone, and only what they need (./run)
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
case "$what" in
  all | programs) ;;
  *) echo "usage: $0 [programs]" >&2; exit 2 ;;
esac

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libfontconfig-dev
  fonts-dejavu-core
  qt6-translations-l10n
)
if [ "$what" = all ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    sigrok-cli
    man-db bash-completion desktop-file-utils appstream
    dpkg-dev lintian
    python3-dev pybind11-dev python3-pytest
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
# ./test sets BREVATEL_WARNINGS_AS_ERRORS=ON on CI: a warning fails its build.
warnings=-DCMAKE_COMPILE_WARNING_AS_ERROR="${BREVATEL_WARNINGS_AS_ERRORS:-OFF}"
if [ "$what" = all ]; then
  # The Python module for Debian's own Python, which its pybind11 and
  # pytest serve (not another python3 that comes first on PATH).
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBREVATEL_TESTS=ON -DBREVATEL_BENCH=ON -DBREVATEL_PYTHON=ON \
    -DPython3_EXECUTABLE=/usr/bin/python3 "$warnings" >/dev/null
  cmake --build build -j "$jobs"
else
  # The tests and benchmarks stay configured as they were (built where
  # their packages are installed), but only the programs are built.
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$warnings" >/dev/null
  cmake --build build -j "$jobs" --target brevatel brevatel-i2c
fi
