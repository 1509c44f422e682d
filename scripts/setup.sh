#!/usr/bin/env bash
# Installs what Brevatel needs to build on Debian 12 or Ubuntu (through sudo
# when not root; nothing when all is there), then builds it into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  qt6-translations-l10n
  sigrok-cli
  man-db bash-completion desktop-file-utils appstream
)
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
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBREVATEL_TESTS=ON -DBREVATEL_BENCH=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${BREVATEL_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build -j "$jobs"
