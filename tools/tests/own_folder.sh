#!/bin/bash
# The game started from another folder, as a desktop entry or a shell starts it, runs in its own:
# it reads cfg/init.ini beside it (here a user folder name of its own, so its log lands there and
# not in the default folder).
#   own_folder.sh PROGRAM
set -u
program=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/own-folder.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/game/cfg" "$scratch/elsewhere" "$scratch/home"
cp "$program" "$scratch/game/Velmora"
printf 'AppName VelmoraOwnFolder\r\nUserDataDirectory OwnFolder\\Game\r\nFPS 60\r\n' >"$scratch/game/cfg/init.ini"
(cd "$scratch/elsewhere" && XDG_DATA_HOME="$scratch/home" HOME="$scratch/home" SDL_VIDEODRIVER=dummy \
   SDL_AUDIODRIVER=dummy timeout 120 ../game/Velmora --frames 5 >"$scratch/out" 2>&1)
echo "exit $?"
if [ -f "$scratch/home/OwnFolder/Game/log.txt" ]; then
  echo "the settings beside the game were read"
else
  echo "FAIL: no log in the user folder of the game's settings; the user folder holds:"
  (cd "$scratch/home" && find . | head)
  sed 's/^/  | /' "$scratch/out" | head
  exit 1
fi
[ -z "$(ls -A "$scratch/elsewhere")" ] || { echo "FAIL: files written where it was started"; exit 1; }
