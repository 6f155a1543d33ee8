#!/usr/bin/env bash
# Configures and builds one flavour into build/ (default), build-sanitize/ ("sanitize"),
# build-fuzz/ ("fuzz": the libFuzzer targets, built with clang), build-play/ ("play": the
# game and its services only, without the tests) or build-web/ ("web": the game for the
# browser, with its toolchain set up first; its sounds and its server come from a build for
# this machine: build-play/, or the folder ZORVELLA_HOST_BUILD names, built already).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
jobs=${JOBS:-$(nproc)}
case "$flavour" in
  release)  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
            cmake --build build -j"$jobs" ;;
  play)     cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVELLA_TESTS=OFF >/dev/null
            cmake --build build-play -j"$jobs" --target zorvella zorvella-services ;;
  sanitize) cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVELLA_SANITIZE=ON >/dev/null
            cmake --build build-sanitize -j"$jobs" ;;
  fuzz)     CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVELLA_FUZZ=ON >/dev/null
            cmake --build build-fuzz -j"$jobs" --target fuzz_all ;;
  web)      JOBS=$jobs bash scripts/web_toolchain.sh
            host=${ZORVELLA_HOST_BUILD:-build-play}
            [ "$host" = build-play ] && bash scripts/build.sh play
            export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}  # Emscripten's optimiser needs acorn
            emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
              -DZORVELLA_WEB_SOUNDS="$PWD/$host/generated/sounds" >/dev/null
            cmake --build build-web -j"$jobs" ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
