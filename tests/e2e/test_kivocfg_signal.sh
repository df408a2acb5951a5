#!/usr/bin/env bash
# SIGTERM, SIGHUP, SIGINT and SIGQUIT from outside (a supervisor's kill, a
# hangup) end the editor with 255, the terminal restored (cooked mode, the
# normal screen, no mouse reporting) and the file manager's swap file
# erased.
. "$(dirname "$0")/lib.sh"

mkdir -p "$BOARD/FILES/NEWFILES"
head -c 100 /dev/zero > "$BOARD/FILES/NEWFILES/A.ZIP"
swap="$BOARD/CFGSWAP1.\$\$\$"

for sig in TERM HUP INT QUIT; do
  new_terminal
  start_file_manager
  [ -f "$swap" ] || fail "SIG$sig: no swap file while the manager is open"
  [ "$(tmux -L "$SOCK" display -p -t t '#{mouse_any_flag}')" = 1 ] || fail "SIG$sig: no mouse reporting to begin with"
  pid=$(kivocfg_pid)
  kill -"$sig" "$pid"
  code=$(wait_exit)
  [ "$code" = "EXIT=255" ] || fail "SIG$sig: exit code $code"
  terminal_restored "SIG$sig"
  [ -e "$swap" ] && fail "SIG$sig: $swap left behind"
done
echo ok
