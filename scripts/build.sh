#!/usr/bin/env bash
# Configures and builds one flavour into build/ (default), build-sanitize/ ("sanitize"),
# build-fuzz/ ("fuzz": the libFuzzer targets, built with clang) or build-play/ ("play": the
# game and its services only, without the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
jobs=$(nproc)
case "$flavour" in
  release)  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
            cmake --build build -j"$jobs" ;;
  play)     cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVELLA_TESTS=OFF >/dev/null
            cmake --build build-play -j"$jobs" --target zorvella zorvella-services ;;
  sanitize) cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVELLA_SANITIZE=ON >/dev/null
            cmake --build build-sanitize -j"$jobs" ;;
  fuzz)     CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVELLA_FUZZ=ON >/dev/null
            cmake --build build-fuzz -j"$jobs" --target fuzz_all ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
