#!/usr/bin/env bash
# Sets up and builds the game for the browser (build-web/), then serves its page together with
# its services from zorvella-services on a free loopback port and prints the address to open.
# Ctrl+C stops it. Extra arguments go to zorvella-services: --port N for a fixed port,
# --host 0.0.0.0 to let a phone on the same network open the page.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh web

log_dir=${XDG_DATA_HOME:-$HOME/.local/share}/zorvella-services
mkdir -p "$log_dir"
said=$(mktemp)
services_pid=""
stop() {
  [ -n "$services_pid" ] && kill "$services_pid" 2>/dev/null && wait "$services_pid" 2>/dev/null
  rm -f "$said"
}
trap stop EXIT
trap 'exit 130' INT TERM
build-play/bin/zorvella-services --port 0 --web build-web/bin --log "$log_dir/services.log" "$@" >"$said" &
services_pid=$!
for _ in $(seq 100); do
  grep -q 'listening on' "$said" && break
  kill -0 "$services_pid" 2>/dev/null || { echo "zorvella-services did not start (see $log_dir/services.log)" >&2; exit 1; }
  sleep 0.1
done
address=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$said")
echo "Zorvella in a browser: open $address/ (Ctrl+C stops the server)"
wait "$services_pid"
