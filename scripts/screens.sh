#!/usr/bin/env bash
# The picture sheet: every scene of the game in a real window on a virtual X display, at three
# shapes (the portrait 480 x 800, a wide desktop window 1280 x 720, which letterboxes it, and a
# tall phone 1080 x 2400), one sheet a shape, so the next change can be compared with it.
# Each picture is reached as a player would: from a data folder of its own, by a script of
# clicks in reference pixels, with a fixed seed and clock. The leaderboard is served by
# zorvella-services on a free loopback port. Needs the game built in build/ (scripts/test.sh).
# The pictures at full size stay in build/screens/SIZE/.
# Usage: bash scripts/screens.sh [SHEET_FOLDER]   (default docs/screens)
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
game=build/bin/zorvella
services=build/bin/zorvella-services

# shot SIZE NAME "SCENE" "STORE SETTINGS" then the script's lines on standard input: plays the
# game in a window of SIZE from a fresh data folder (SCENE empty: the game's own start; STORE
# SETTINGS: SQL run on the store first) and keeps the script's last screenshot as NAME.
shot() {
  local size=$1 name=$2 scene=$3 store=$4
  local data="$work/data-$name-$size"
  mkdir -p "$data"
  if [ -n "$store" ]; then
    "$game" --headless --data-dir "$data" --settings "$work/settings.json" --scene ZuruduRoz --frames 2 \
      >/dev/null 2>&1
    sqlite3 "$data/prefs.db" "$store"
  fi
  { cat; echo "screenshot $pictures/$size/$name.png"; echo "quit"; } >"$work/$name.script"
  local args=(--data-dir "$data" --settings "$work/settings.json" --seed 3 --now "2026-12-23 12:00:00"
    --size "$size" --script "$work/$name.script")
  [ -n "$scene" ] && args+=(--scene "$scene")
  "$game" "${args[@]}" >"$work/$name-$size.log" 2>&1 || true
  [ -f "$pictures/$size/$name.png" ] || { echo "screens: no picture of $name at $size:" >&2; cat "$work/$name-$size.log" >&2; exit 1; }
}

every_scene() {
  local size=$1
  rm -rf "${pictures:?}/$size"
  mkdir -p "$pictures/$size"
  shot "$size" 01_loading "" "" </dev/null
  shot "$size" 02_consent "" "" <<<"wait 2"
  shot "$size" 03_lobby Lobby "" <<<"wait 1"
  shot "$size" 04_machine ZuruduRoz "" <<<"wait 2"
  # The other machines of the lobby, each after a spin.
  local m
  for m in CherryNights BarRoyale LuckySevens StarJackpot; do
    shot "$size" "04_machine_$m" ZuruduRoz "insert or replace into prefs values('ChosenMachine', 'string', '$m');" \
      <<<$'wait 1.5\nclick 387 733\nwait 4'
  done
  shot "$size" 05_machine_menu ZuruduRoz "" <<<$'wait 1.5\nclick 436 85\nwait 0.8'
  # The free bonus with the pick bonus next in the rotation.
  local pick="update prefs set value=5 where key='BonusGame'; update prefs set value=1 where key='FreeBonusActive';"
  shot "$size" 06_pick_board ZuruduRoz "$pick" <<<$'wait 1\nclick 435 200\nwait 4\nclick 92 279\nwait 1'
  shot "$size" 07_pick_reveal ZuruduRoz "$pick" \
    <<<$'wait 1\nclick 435 200\nwait 4\nclick 92 279\nwait 0.4\nclick 240 425\nwait 0.4\nclick 388 571\nwait 1.6'
  shot "$size" 08_wheel demo "" <<<"wait 2"
  shot "$size" 09_wheel_turned demo "" <<<$'wait 1\nclick 240 688\nwait 9'
  shot "$size" 10_memory MemoryGame "" <<<$'wait 1.5\nclick 143 145\nwait 0.6\nclick 241 244\nwait 0.6\nclick 339 343\nwait 1'
  shot "$size" 11_dice demoDice "" <<<"wait 1.5"
  shot "$size" 12_dice_rested demoDice "" <<<$'wait 1\nclick 240 400\nwait 8'
  shot "$size" 13_race HorseRaceGame "" <<<"wait 1.5"
  shot "$size" 14_race_leave HorseRaceGame "" <<<$'wait 1\nkey back\nwait 0.5'
  shot "$size" 15_race_running HorseRaceGame "" <<<$'wait 1\nclick 90 697\nwait 7'
  shot "$size" 16_race_results HorseRaceGame "" <<<$'wait 1\nclick 90 697\nwait 24'
  # The seed's first spin wins: its win is taken to the table, and four jokers deal a row.
  shot "$size" 17_double_up ZuruduRoz "update prefs set value=4 where key='JokerBr';" \
    <<<$'wait 1.5\nkey space\nwait 6\nclick 155 733\nwait 2\nclick 129 720\nwait 0.7\nclick 129 720\nwait 0.7\nclick 129 720\nwait 0.7\nclick 129 720\nwait 0.9'
  shot "$size" 18_leaderboard LeaderBoardSampleScene "insert into prefs values('playerName', 'string', 'Ana');" \
    <<<"wait 2"
}

# Inside the virtual display (the script runs itself there): every scene at one size.
pictures=$(realpath -m build/screens)
if [ "${1:-}" = "--inside" ]; then
  work=$2
  every_scene "$3"
  exit 0
fi

out=$(realpath -m "${1:-docs/screens}")
for tool in "$game" "$services"; do
  [ -x "$tool" ] || { echo "screens: $tool is not built (bash scripts/test.sh builds it)" >&2; exit 1; }
done
work=$(mktemp -d)
services_pid=""
cleanup() {
  [ -n "$services_pid" ] && kill "$services_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The services on a free port, and the game's settings pointed at them; a board of players.
: >"$work/services.log"
"$services" --port 0 --db "$work/board.db" >>"$work/services.log" 2>&1 &
services_pid=$!
port=""
for _ in $(seq 50); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/services.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "screens: zorvella-services did not start:" >&2; cat "$work/services.log" >&2; exit 1; }
sed "s|127.0.0.1:8470|127.0.0.1:$port|g" config/settings.json >"$work/settings.json"
private=$(sed -n 's|.*"leaderboardPrivateCode": "\([^"]*\)".*|\1|p' config/settings.json)
names=(Mira Tomas Ines Bruno Lea Oskar Nadia Felix Vera Hugo Alma Pavel Sara Emil Dora Ivo Lina Rafa Noor Teo)
for i in "${!names[@]}"; do
  curl -fsS "http://127.0.0.1:$port/leaderboard/$private/add-pipe/${names[$i]}/$(((20 - i) * 4137))" >/dev/null
done

export SDL_AUDIODRIVER=dummy
mkdir -p "$out"
for size in 480x800 1280x720 1080x2400; do
  xvfb-run -a -s "-screen 0 1280x2400x24" bash "$self" --inside "$work" "$size"
  # One sheet a shape: each picture 400 pixels high, named under it.
  montage -label '%t' "$pictures/$size"/*.png -geometry x400+8+8 -tile 6x -background '#0b0820' \
    -fill '#fff1a8' -pointsize 14 -title "Zorvella at $size" -quality 88 "$out/sheet_$size.jpg"
  echo "screens: $out/sheet_$size.jpg"
done
# The five machines side by side, as a player meets them.
montage -label '%t' "$pictures/480x800/04_machine.png" "$pictures/480x800"/04_machine_*.png -geometry x560+8+8 \
  -tile 5x -background '#0b0820' -fill '#fff1a8' -pointsize 14 -title "The five machines" -quality 88 \
  "$out/machines.jpg"
echo "screens: $out/machines.jpg"
