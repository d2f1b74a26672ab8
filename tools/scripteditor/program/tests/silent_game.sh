#!/bin/sh
# A game that never reports: it tells its process id, then only waits, or with
# VOST_SILENT_GAME_STATUS set ends at once with that status.
echo $$ >"$VOST_SILENT_GAME_PID"
[ -n "${VOST_SILENT_GAME_STATUS:-}" ] && exit "$VOST_SILENT_GAME_STATUS"
exec sleep 120
