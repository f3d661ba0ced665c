#!/usr/bin/env bash
# Installs what is missing, fuzzes the parsers for a bounded time, builds the
# optimised and the sanitizer trees, and runs every test in both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
status=0
"$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}" || status=1
for kind in release asan; do
  "$root/scripts/build.sh" "$kind"
  echo "== tests ($kind)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build/$kind" --output-on-failure -j "$jobs" || status=1
done
exit $status
