#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz/) and, for each, replays its seed corpus and then
# fuzzes it for SECONDS (default 25). New inputs go to build-fuzz/corpus/TARGET, findings
# to build-fuzz/findings/. Usage: scripts/fuzz.sh [SECONDS] [TARGET...] (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
shift || true
targets=("$@")
bash scripts/build.sh fuzz
# Without names, every target the build defines.
[ ${#targets[@]} -eq 0 ] && mapfile -t targets <build-fuzz/fuzz_targets.txt
mkdir -p build-fuzz/findings
export ZORVELLA_ASSETS=$PWD/assets
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in "${targets[@]}"; do
  seeds=tests/fuzz/corpus/$target
  found=build-fuzz/corpus/$target
  mkdir -p "$found"
  echo "fuzz $target: replaying $seeds, then fuzzing for ${seconds} s"
  log=build-fuzz/findings/$target.log
  if ! build-fuzz/bin/fuzz_$target -runs=0 "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz $target: a seed fails, see $log" >&2
    exit 1
  fi
  if ! build-fuzz/bin/fuzz_$target -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/findings/$target- "$found" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz $target: a finding, see build-fuzz/findings/" >&2
    exit 1
  fi
  grep -E '^INFO: Loaded|^stat::(number_of_executed_units|new_units_added)' "$log"
done
