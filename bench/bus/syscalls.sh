#!/usr/bin/env bash
# System calls per line operation of the real port layer, on a
# pseudo-terminal: strace counts every system call of a run with a fixed
# number of line operations, less a run with none (opening, closing, start-up).
# Usage: bench/bus/syscalls.sh [build-dir]
set -euo pipefail
build=${1:-build}
command -v strace >/dev/null || { echo "strace is needed (apt-get install strace)"; exit 1; }
ops=600000
count() {
  local out; out=$(mktemp)
  strace -f -c -o "$out" "$build/bench/bench_bus" --pty-line-ops "$1"
  awk '$NF == "total" { print $4 }' "$out"
  rm -f "$out"
}
base=$(count 0)
full=$(count $ops)
awk -v b="$base" -v f="$full" -v n="$ops" \
  'BEGIN { printf "system calls: %d for %d line operations (%d without them): %.4f per line operation\n", f - b, n, b, (f - b) / n }'
