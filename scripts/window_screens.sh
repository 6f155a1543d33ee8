#!/usr/bin/env bash
# Plays the first start in a real window on a virtual X display (Xvfb with a small window
# manager): the consent screen, the lobby, the machine. xdotool clicks as a player would and
# ImageMagick's import takes a picture of the window at each screen.
# Usage: bash scripts/window_screens.sh [OUTPUT_FOLDER]   (default build/window-screens)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/window-screens}")
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export OUT="$out" DATA="$data" SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 720x1000x24" bash -c '
  set -euo pipefail
  openbox >/dev/null 2>&1 &
  sleep 1
  build/bin/zorvella --data-dir "$DATA" --seconds 60 &
  game=$!
  win=$(xdotool search --sync --onlyvisible --name Zorvella | head -1)
  xdotool windowactivate --sync "$win"
  # Clicks in window points, which are the 480 x 800 reference pixels at this window size.
  click() { xdotool mousemove --window "$win" "$1" "$2" sleep 0.1 mousedown 1 sleep 0.1 mouseup 1; }
  sleep 2;   import -window "$win" "$OUT/1_gdpr.png"
  click 137 602; sleep 0.5; import -window "$win" "$OUT/2_gdpr_answered.png"
  click 240 736; sleep 1.5
  xdotool mousemove --window "$win" 191 115; sleep 0.3; import -window "$win" "$OUT/3_lobby.png"
  click 142 125; sleep 2;   import -window "$win" "$OUT/4_machine.png"
  kill -TERM "$game"; wait "$game" || true
'
echo "screens of the window in $out"
ls "$out"
