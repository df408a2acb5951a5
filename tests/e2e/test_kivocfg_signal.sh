#!/usr/bin/env bash
# SIGTERM and SIGHUP end the editor with the terminal restored.
. "$(dirname "$0")/lib.sh"

for sig in TERM HUP; do
  rm -f "$WORK/exit" "$WORK/stty"
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  SOCK="tw$$-$sig"   # a fresh server: the old one may still be going down
  start_kivocfg 50
  wait_for "KIVOCFG 1.04"
  pid=$(kivocfg_pid)
  kill -"$sig" "$pid"
  code=$(wait_exit)
  [ "$code" = "EXIT=255" ] || fail "SIG$sig: exit code $code"
  grep -q " icanon" "$WORK/stty" || fail "SIG$sig: terminal left raw"
  grep -q " echo" "$WORK/stty" || fail "SIG$sig: echo off"
  [ "$(tmux -L "$SOCK" display -p -t t '#{alternate_on}')" = 0 ] || fail "SIG$sig: alternate screen"
done
echo ok
