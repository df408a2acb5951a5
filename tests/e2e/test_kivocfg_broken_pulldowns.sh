#!/usr/bin/env bash
# A pull-down screen that is there but holds fewer items than its menu
# needs (empty, random bytes, CR-only line ends, cut after its header, one
# item short) is refused at start-up like a missing one: KIVOCFG ends with
# exit code 1 and a message naming the file and what is wrong, before any
# edit could be made that no key would let the operator save.
. "$(dirname "$0")/lib.sh"

exit_crs="$BOARD/CFGRES/Exit.CRS"
cp "$exit_crs" "$WORK/Exit.CRS"

run_case() {  # what told
  new_terminal
  start_kivocfg 25 -25
  code=$(wait_exit)
  [ "$code" = "EXIT=1" ] || fail "$1: exit code $code"
  screen_text | grep -qF 'the screen file C:\KIVOZQ\CFGRES\EXIT.CRS' || fail "$1: the file is not named"
  screen_text | grep -qF "$2" || fail "$1: not told \"$2\""
  [ -e "$BOARD/KIVODATA/KIVOCFG.DAT" ] && fail "$1: the board was touched"
  return 0
}

: > "$exit_crs"
run_case "empty" "holds no menu items; its menu needs 2."
python3 -c 'import random, sys; random.seed(15); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(300)))' > "$exit_crs"
run_case "random bytes" "holds no menu items; its menu needs 2."
tr '\n' '\r' < "$WORK/Exit.CRS" | tr -d '\n' > "$exit_crs"
run_case "CR-only line ends" "holds no menu items; its menu needs 2."
grep -m1 '^\*PULLWIN' "$WORK/Exit.CRS" > "$exit_crs"
run_case "cut after its header" "holds no menu items; its menu needs 2."
grep -v 'Save and Exit' "$WORK/Exit.CRS" > "$exit_crs"
run_case "one item short" "holds 1 of the 2 items of its menu."

# The shipped screen starts as always.
cp "$WORK/Exit.CRS" "$exit_crs"
new_terminal
start_kivocfg 25 -25
wait_for "DOS Shell"
code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
echo ok
