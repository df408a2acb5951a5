#!/usr/bin/env bash
# SIGTERM or SIGHUP while the DOS shell runs: the shell is told too, the
# editor ends with 255 once it is gone, the swap file is erased and the
# terminal is restored.
. "$(dirname "$0")/lib.sh"

LOGGER="$BIN/../tools/childlog"
mkdir -p "$WORK/bin" "$WORK/swap"
cp "$LOGGER" "$WORK/bin/shell"

for sig in TERM HUP; do
  rm -f "$WORK/child.log"
  new_terminal
  start_term 80 50 "COMSPEC='$WORK/bin/shell' CHILDLOG='$WORK/child.log' CHILDLOG_WAIT_MS=60000 TMP='$WORK/swap' '$BIN/kivocfg'"
  wait_for "DOS Shell"
  keys Enter
  wait_for "DOS SHELL, Type <EXIT> to return."
  wait_logged "$WORK/child.log"
  pid=$(kivocfg_pid)
  child=$(pgrep -P "$pid" | head -1)
  [ -n "$child" ] || fail "SIG$sig: no child running"
  [ -n "$(ls -A "$WORK/swap")" ] || fail "SIG$sig: no swap file while the child runs"
  kill -"$sig" "$pid"
  code=$(wait_exit)
  [ "$code" = "EXIT=255" ] || fail "SIG$sig: exit code $code"
  kill -0 "$child" 2>/dev/null && fail "SIG$sig: the child was left running"
  [ -z "$(ls -A "$WORK/swap")" ] || fail "SIG$sig: swap file left: $(ls -A "$WORK/swap")"
  grep -q " icanon" "$WORK/stty" || fail "SIG$sig: terminal left raw"
  [ "$(tmux -L "$SOCK" display -p -t t '#{alternate_on}')" = 0 ] || fail "SIG$sig: alternate screen"
done
echo ok
