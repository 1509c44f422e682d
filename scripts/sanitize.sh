#!/usr/bin/env bash
# Builds Brevatel and its tests with AddressSanitizer (with LeakSanitizer)
# and UndefinedBehaviorSanitizer into build-sanitize/, apart from build/,
# and runs the whole suite offscreen. Any report fails the run.
#
#   scripts/sanitize.sh              # everything
#   scripts/sanitize.sh -R Eeprom    # further arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVATEL_TESTS=ON -DBREVATEL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-sanitize -j "${BREVATEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# halt_on_error with abort_on_error off: a report ends the test with a failure
# code that ctest counts; the suppressions file leaves out what only Qt's and
# the system's own libraries hold at exit.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0"
cd build-sanitize
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${BREVATEL_JOBS:-$(nproc 2>/dev/null || echo 2)}" "$@"
