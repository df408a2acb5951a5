#!/usr/bin/env bash
# A fatal signal (a crash) ends the editor with the terminal restored and
# its swap files erased: the file manager's CFGSWAP1.$$$ in the board's
# folder, and the hidden memory-image swap file in TMP while a child runs.
. "$(dirname "$0")/lib.sh"

mkdir -p "$BOARD/FILES/NEWFILES"
head -c 100 /dev/zero > "$BOARD/FILES/NEWFILES/A.ZIP"
swap="$BOARD/CFGSWAP1.\$\$\$"

restored() {  # what, exit line expected
  [ "$(cat "$WORK/exit")" = "$2" ] || fail "$1: exit line $(cat "$WORK/exit")"
  terminal_restored "$1"
}

# With the file manager open.
for sig in SEGV ABRT; do
  new_terminal
  start_file_manager
  [ -f "$swap" ] || fail "SIG$sig: no swap file while the manager is open"
  kill -"$sig" "$(kivocfg_pid)"
  wait_exit >/dev/null
  restored "SIG$sig" "EXIT=$((128 + $(kill -l "$sig")))"
  screen_text | grep -q "Runtime error 2" || fail "SIG$sig: no run-time error shown"
  [ -e "$swap" ] && fail "SIG$sig: $swap left behind"
done

# While the DOS shell runs, with the editor's memory image in TMP.
for sig in BUS SEGV; do
  new_terminal
  start_dos_shell "SIG$sig"
  kill -"$sig" "$pid"
  wait_exit >/dev/null
  kill "$child" 2>/dev/null || true
  restored "SIG$sig with a child" "EXIT=$((128 + $(kill -l "$sig")))"
  [ -z "$(ls -A "$WORK/swap")" ] || fail "SIG$sig: swap file left in TMP: $(ls -A "$WORK/swap")"
done
echo ok
