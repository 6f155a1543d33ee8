#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once optimised, then the browser build in
# headless Chromium, once under ASan and UBSan; then, where clang is present, fuzzes each
# parser for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
bash scripts/build.sh release
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"
ZORVELLA_HOST_BUILD=build bash scripts/build.sh web
/usr/bin/python3 tests/web/browser_test.py --web build-web/bin --services build/bin/zorvella-services \
  --desktop build/bin --shots build-web/browser-shots
bash scripts/build.sh sanitize
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$jobs"
if command -v clang++ >/dev/null; then
  bash scripts/fuzz.sh 25
else
  echo "clang++ not found: the fuzz targets were replayed but not fuzzed"
fi
