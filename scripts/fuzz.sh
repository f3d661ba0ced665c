#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per harness]   (default 60; FUZZ_SECONDS also works)
# Seeds come from samples/ and fuzz/seeds/<harness>/ when present; findings go
# to build/fuzz/findings. Harnesses run in parallel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-60}}
dir="$root/build/fuzz"
if ! command -v clang++-16 >/dev/null; then
  echo "clang++-16 is missing: no fuzzing" >&2
  exit 1
fi
if [[ ! -f "$dir/build.ninja" ]]; then
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_FUZZ=ON >/dev/null
fi
cmake --build "$dir" --target fuzzers
mkdir -p "$dir/findings"
pids=()
names=()
for exe in "$dir"/fuzz/*_fuzz; do
  [[ -x "$exe" ]] || continue
  name=$(basename "$exe")
  work=$(mktemp -d)
  seeds=("$work")
  [[ -d "$root/fuzz/seeds/$name" ]] && seeds+=("$root/fuzz/seeds/$name")
  [[ -d "$root/samples" ]] && seeds+=("$root/samples")
  (
    cd "$dir/findings"
    "$exe" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 -print_final_stats=0 \
      "${seeds[@]}" >"$dir/findings/$name.log" 2>&1
  ) &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: no findings in ${seconds}s"
  else
    echo "fuzz ${names[$i]}: FAILED, see build/fuzz/findings/${names[$i]}.log"
    tail -n 40 "$dir/findings/${names[$i]}.log"
    status=1
  fi
done
exit $status
