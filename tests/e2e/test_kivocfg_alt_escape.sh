#!/usr/bin/env bash
# xterm's "Meta sends Escape" mode (1036) as the editor leaves it with the
# terminal, read from what it writes: saved before it is set, put back from
# what was saved when a child gets the terminal and at every end (Save and
# Exit, a signal, a crash), so every save has its restore.  Alt still opens
# the pull-downs.  (The real xterm's side: test_kivocfg_xterm.sh.)
. "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/bin"
cp "$BIN/../tools/childlog" "$WORK/bin/shell"
# The editor starts once its output is being recorded.
cat > "$WORK/run.sh" <<EOF
#!/bin/sh
until [ -e '$WORK/go' ]; do sleep 0.05; done
exec '$BIN/kivocfg' -25
EOF
chmod +x "$WORK/run.sh"

count() { grep -aoF -- "$1" "$WORK/out.log" | wc -l; }
piped_whole() { grep -qaF $'\e]2;ended' "$WORK/out.log"; }

run() {  # name, then what ends the editor
  local name=$1
  rm -f "$WORK/go" "$WORK/out.log"
  new_terminal
  start_term 80 25 "COMSPEC='$WORK/bin/shell' CHILDLOG='$WORK/child.log' CHILDLOG_WAIT_MS=1000 '$WORK/run.sh'"
  tmux -L "$SOCK" pipe-pane -O -t t "cat >> '$WORK/out.log'"
  : > "$WORK/go"
  wait_for "KIVOCFG 1.04"
  keys M-s
  wait_for "General Settings"
  shift
  "$@" >/dev/null
  wait_exit >/dev/null
  # The pipe runs behind the program: its output is whole once the title
  # the shell sets after it has come through.
  wait_until "$name: the pane's output never came to its end" piped_whole
  local saves restores
  saves=$(count $'\e[?1036s')
  restores=$(count $'\e[?1036r')
  [ "$saves" -ge 1 ] || fail "$name: mode 1036 never saved"
  [ "$(count $'\e[?1036h')" -ge "$saves" ] || fail "$name: mode 1036 not set"
  [ "$saves" = "$restores" ] || fail "$name: $saves saves of mode 1036, $restores restores"
  # Saved before it is set, and the last word is the restore.
  python3 - "$WORK/out.log" <<'PY' || fail "$name: mode 1036 out of order"
import sys
out = open(sys.argv[1], "rb").read()
save, set_, restore = out.find(b"\x1b[?1036s"), out.find(b"\x1b[?1036h"), out.rfind(b"\x1b[?1036r")
sys.exit(0 if 0 <= save < set_ < restore and out.rfind(b"\x1b[?1036h") < restore else 1)
PY
}

signal_term() { kill -TERM "$(kivocfg_pid)"; }
signal_segv() { kill -SEGV "$(kivocfg_pid)"; }
dos_shell_then_exit() {
  pick M-e 1
  keys Enter
  wait_for "DOS SHELL, Type <EXIT> to return."
  wait_gone "DOS SHELL, Type <EXIT> to return."   # the child ends by itself
  wait_for "KIVOCFG 1.04"
  save_and_exit
}

run exit save_and_exit
run term signal_term
run segv signal_segv
run shell dos_shell_then_exit
[ "$(count $'\e[?1036s')" -ge 2 ] || fail "shell: the terminal was not taken back with its mode saved"
echo ok
