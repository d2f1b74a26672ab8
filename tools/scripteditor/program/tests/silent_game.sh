#!/bin/sh
# A game that never reports: it tells its process id, then only waits.
echo $$ >"$VOST_SILENT_GAME_PID"
exec sleep 120
