#!/usr/bin/env bash
# Builds Brevatel and its tests with AddressSanitizer (with LeakSanitizer)
# and UndefinedBehaviorSanitizer into build-sanitize/, apart from build/,
# and runs the whole suite offscreen. Any report fails the run, also one
# from a program a test starts and expects to fail.
#
#   scripts/sanitize.sh              # everything
#   scripts/sanitize.sh -R Eeprom    # further arguments go to ctest
#   BREVATEL_JOBS=8 scripts/sanitize.sh   # at most 8 compilers and tests at once
set -uo pipefail
cd "$(dirname "$0")/.."
jobs="${BREVATEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
python=()
mkdir -p build-sanitize
if [ -x /usr/bin/python3 ]; then
  # Python itself is not built with the sanitizers, so their runtimes must
  # come first in it before it loads the sanitized module: the build runs
  # Python through a wrapper that preloads them. Python keeps its own objects
  # at exit, which LeakSanitizer would report, so leaks are not looked for
  # in Python and what it starts (memory faults and undefined behaviour
  # still end it); the module's C++ is the code the other tests check for
  # leaks.
  runtimes="$(${CXX:-c++} -print-file-name=libasan.so) $(${CXX:-c++} -print-file-name=libubsan.so)"
  cat >build-sanitize/python3 <<WRAPPER
#!/bin/sh
LD_PRELOAD="$runtimes\${LD_PRELOAD:+ \$LD_PRELOAD}" ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0" \\
  exec /usr/bin/python3 "\$@"
WRAPPER
  chmod +x build-sanitize/python3
  python=(-DPython3_EXECUTABLE="$PWD/build-sanitize/python3")
fi
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVATEL_TESTS=ON -DBREVATEL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  "${python[@]}" >/dev/null || exit 2
cmake --build build-sanitize -j "$jobs" || exit 2

# Every report goes to a file of its own in reports/ rather than to stderr:
# a test that compares a program's output or expects it to fail (the
# sanitizers end a program with 1, like many failures) would otherwise hide
# it. The files are counted after the run. The suppressions leave out what
# the system's own libraries keep until the process ends.
reports="$PWD/build-sanitize/reports"
rm -rf "$reports"
mkdir -p "$reports"
# With both sanitizers in one program, the later log_path (UBSan's) holds for
# both; UBSan itself still writes to stderr, so its "runtime error" lines are
# looked for in ctest's log as well. Exit code 86 (no program here uses it)
# fails a test that expects a program to end with 1 or 2.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:exitcode=86:log_path=$reports/report"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86:log_path=$reports/report"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0:exitcode=86"

start=$SECONDS
(cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "$@")
suite=$?

shopt -s nullglob
found=("$reports"/*)
# UBSan's lines from the test programs themselves, one per place.
mapfile -t undefined < <(cat build-sanitize/Testing/Temporary/LastTest*.log 2>/dev/null |
  grep -aoE '[^ ]+:[0-9]+:[0-9]+: runtime error: .*' | sort -u)
echo
echo "== Sanitizers: ${#found[@]} report file(s), ${#undefined[@]} undefined behaviour(s)" \
  "in $((SECONDS - start)) s of tests; ctest ended with $suite"
# One line per kind of fault and first frame in the project, with a count
# and one file that holds the whole report.
for file in "${found[@]}"; do
  what=$(grep -m1 -aoE '(ERROR: [A-Za-z]+Sanitizer: [a-z-]+( [a-z-]+)*|runtime error: .*)' "$file")
  where=$(grep -m1 -aoE " [^ ]*/(app|bus|capture|chips|cli|controls|files|monitor|pages|plots|port|readings|setup|sim|support|tests)/[^ ]*:[0-9]+" "$file")
  printf '%s\t%s\t%s\n' "${what#ERROR: }" "${where#" $PWD/"}" "${file#"$PWD"/}"
done | sort | awk -F'\t' '{ key = $1 " at " ($2 == "" ? "?" : $2); if (!(key in n)) { order[++k] = key; first[key] = $3 } n[key]++ }
  END { for (i = 1; i <= k; i++) printf "%4d x %s (%s)\n", n[order[i]], order[i], first[order[i]] }'
for line in "${undefined[@]}"; do
  echo "${line#"$PWD"/}"
done
if [ "${#found[@]}" -gt 0 ] || [ "${#undefined[@]}" -gt 0 ]; then
  echo "== Not clean: each report file holds the whole report, ctest's output the rest."
  exit 1
fi
[ "$suite" -eq 0 ] || exit 1
echo "== Clean."
