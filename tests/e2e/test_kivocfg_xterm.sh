#!/usr/bin/env bash
# Alt and a title's letter in a stock xterm, which by default sends Alt+S
# as an 8-bit "ó": the editor asks it for Esc and the key instead (mode
# 1036) and gives the operator's setting back when it ends.  A real xterm
# on an Xvfb of the test's own, keys sent with xdotool; what the editor
# paints is read from xterm's log.  Skipped only where xterm is missing
# (Debian package xterm, which tools/deps.sh installs for the tests).
. "$(dirname "$0")/lib.sh"

fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/xterm.log" ] && { echo "--- xterm's log, last bytes ---" >&2; tail -c 600 "$WORK/xterm.log" | cat -v >&2; echo >&2; }
  exit 1
}

if ! command -v xterm >/dev/null; then
  echo "SKIP: xterm is not installed"
  exit 77
fi
. "$(dirname "$0")/xlib.sh"

term=
stop_all() {
  if [ -n "$term" ]; then kill "$term" 2>/dev/null || true; fi
  wait "$term" 2>/dev/null || true
  stop_x
  cleanup
}
trap stop_all EXIT

start_x

# In the xterm: one key read raw before the editor and one after it, the
# editor in between.
cat > "$WORK/inside.sh" <<EOF
#!/bin/sh
cd '$BOARD' || exit 1
readkey() {
  stty raw -echo
  : > "$WORK/ready.\$1"
  timeout --foreground 20 head -c 2 > "$WORK/key.\$1"
  stty sane
}
readkey before
env -u KIVO_DRIVE -u KIVO_DRIVE_C '$BIN/kivocfg'
echo "EXIT=\$?" > '$WORK/exit'
readkey after
EOF
chmod +x "$WORK/inside.sh"
log="$WORK/xterm.log"
# No resources of the user's: the xterm is as Debian ships it.
HOME="$WORK" XENVIRONMENT= LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  xterm -geometry 80x50 -l -lf "$log" -e "$WORK/inside.sh" &
term=$!

# The server is the test's own: the one xterm window on it is ours, once
# it is shown (the focus cannot go to it before).
xterm_window() { window=$(xdotool search --onlyvisible --class xterm 2>/dev/null | head -n 1) && [ -n "$window" ]; }
window=
wait_until "xterm did not open its window" xterm_window
xdotool windowfocus --sync "$window"

wait_file() { wait_until "never: $2" test -e "$1"; }  # path what
# Waits until xterm's log shows a text after a byte offset.  Only changed
# cells are painted, so a text is best one word.
logged() { tail -c +"$(($1 + 1))" "$log" | grep -qF -- "$2"; }
wait_log() { wait_until "xterm never showed: $2" logged "$1" "$2"; }  # offset text
two_bytes() { [ "$(stat -c %s "$1" 2>/dev/null)" = 2 ]; }
key_bytes() {  # which
  wait_file "$WORK/ready.$1" "the key reader $1"
  xdotool key alt+s
  # What came is told below, two bytes or not.
  eventually two_bytes "$WORK/key.$1" || true
  od -An -tx1 "$WORK/key.$1" | tr -d ' \n'
}

# The premise: this xterm sends Alt+S as "ó" (UTF-8 c3 b3) on its own.
before=$(key_bytes before)
[ "$before" = c3b3 ] || fail "this xterm sends Alt+S as '$before' by itself, not as ó: the test would prove nothing"

wait_log 0 "KIVOCFG"
wait_log 0 "Shell"
grep -qF $'\e[?1036s' "$log" || fail "mode 1036 not saved"
grep -qF $'\e[?1036h' "$log" || fail "mode 1036 not set"

at=$(stat -c %s "$log")
xdotool key alt+s
wait_log "$at" "General"
at=$(stat -c %s "$log")
xdotool key alt+e
wait_log "$at" "Shell"
# Save and Exit chosen: its help, painted last.
at=$(stat -c %s "$log")
xdotool key Down
wait_log "$at" "records"
xdotool key Return
wait_file "$WORK/exit" "the editor's end"
[ "$(cat "$WORK/exit")" = "EXIT=0" ] || fail "exit line $(cat "$WORK/exit")"
grep -qF $'\e[?1036r' "$log" || fail "mode 1036 not put back"

# The operator's setting is back: Alt+S is "ó" again.
after=$(key_bytes after)
[ "$after" = c3b3 ] || fail "after the editor xterm sends Alt+S as '$after'"
echo ok
