#!/usr/bin/env bash
# SIGTERM or SIGHUP while the DOS shell runs: the shell is told too, the
# editor ends with 255 once it is gone, the swap file is erased and the
# terminal is restored.
. "$(dirname "$0")/lib.sh"

for sig in TERM HUP; do
  new_terminal
  start_dos_shell "SIG$sig"
  kill -"$sig" "$pid"
  code=$(wait_exit)
  [ "$code" = "EXIT=255" ] || fail "SIG$sig: exit code $code"
  kill -0 "$child" 2>/dev/null && fail "SIG$sig: the child was left running"
  [ -z "$(ls -A "$WORK/swap")" ] || fail "SIG$sig: swap file left: $(ls -A "$WORK/swap")"
  terminal_restored "SIG$sig"
done
echo ok
