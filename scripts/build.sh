#!/usr/bin/env bash
# Configures and builds one flavour into build/ (default) or build-sanitize/ (with "sanitize").
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
jobs=$(nproc)
case "$flavour" in
  release)  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
            cmake --build build -j"$jobs" ;;
  sanitize) cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVELLA_SANITIZE=ON >/dev/null
            cmake --build build-sanitize -j"$jobs" ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
