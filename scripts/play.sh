#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game. It installs and builds
# only what the game and its services need (no tests), in build-play/. When the settings
# point the services at this machine and nothing answers there, zorvella-services is started
# in the background for the game's run and stopped when the game ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
bash scripts/build.sh play
bin=build-play/bin

settings=${ZORVELLA_SETTINGS:-config/settings.json}
args=("$@")
for ((i = 0; i < ${#args[@]} - 1; i++)); do
  [ "${args[i]}" = "--settings" ] && settings=${args[i + 1]}
done

# host and port of the ad source, which the services program listens on as well
address=$(sed -n 's/.*"adSourceUrl"[[:space:]]*:[[:space:]]*"http:\/\/\([^/"]*\).*/\1/p' "$settings" 2>/dev/null | head -n 1)
host=${address%:*}
port=${address##*:}
[ "$port" = "$address" ] && port=80

answers() { (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null; }

services_pid=""
stop_services() { [ -n "$services_pid" ] && kill "$services_pid" 2>/dev/null && wait "$services_pid" 2>/dev/null; true; }
trap stop_services EXIT

case "$host" in
  127.*|localhost)
    if ! answers "$host" "$port"; then
      log_dir=${XDG_DATA_HOME:-$HOME/.local/share}/zorvella-services
      mkdir -p "$log_dir"
      "$bin/zorvella-services" --settings "$settings" --host "$host" --log "$log_dir/services.log" >/dev/null 2>&1 &
      services_pid=$!
      for _ in $(seq 50); do answers "$host" "$port" && break; sleep 0.1; done
      answers "$host" "$port" || echo "zorvella-services did not start (see $log_dir/services.log); playing without it"
    fi ;;
esac

status=0
"$bin/zorvella" "$@" || status=$?
exit "$status"
