#!/usr/bin/env bash
# Writes the generated parts of docs/economy.md, docs/services.md and docs/development.md:
# builds the simulator and the benchmarks into build/, runs them and puts their figures between
# each page's marker lines (scripts/docs_pages.py). A few minutes; the test command does not run it.
#   docs.sh          every part
#   docs.sh exact    only the figures the rules give exactly, in seconds (the test docs_exact_figures
#                    holds the pages to them)
#   docs.sh PART...  only the parts named (the names of their marker lines)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
targets=(zorvella-sim)
if [ "${1:-}" = "exact" ]; then
  only=(--only exact)
else
  only=()
  if [ $# -gt 0 ]; then only=(--only "$(IFS=,; echo "$*")"); fi
  targets+=(bench_machine bench_frame bench_flow bench_memory bench_wheel bench_race bench_cards bench_dice
            bench_leaderboard_frame bench_store bench_window_start bench_services bench_leaderboard_load)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target "${targets[@]}"
/usr/bin/python3 scripts/docs_pages.py --bin build/bin "${only[@]}"
