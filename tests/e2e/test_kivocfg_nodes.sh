#!/usr/bin/env bash
# Switching nodes in a real terminal: node 1's record is saved when node 3
# is chosen, node 3's file is made from the defaults, each node keeps its
# own settings, and the status line follows.  A screen file that is gone
# is named in a NOTE box and the editor carries on.
. "$(dirname "$0")/lib.sh"

data="$BOARD/KIVODATA"
rm "$BOARD/CFGRES/Node3.CRS"

start_kivocfg 50
wait_for "Editing Node #1"

switch_to() {  # node
  item M-n 1 "Node to edit"
  keys End BSpace BSpace BSpace BSpace BSpace BSpace
  keys -l "$1"
  keys Enter           # on to the Switch button
  wait_button Switch
  keys Enter
  wait_gone "Node to edit"
  wait_for "Editing Node #$1"
}

# Node 1's port becomes 4, only in memory so far.
item M-n 2 "Flow control"
keys Tab End BSpace
keys -l 4
leave "Flow control"
[ "$(int16_at "$data/NODE1.DAT" 6)" = 1 ] || fail "node 1 written before the switch"

switch_to 3
[ "$(int16_at "$data/NODE1.DAT" 6)" = 4 ] || fail "node 1 not saved by the switch"
[ "$(stat -c %s "$data/NODE3.DAT")" = 478 ] || fail "NODE3.DAT not made"
[ "$(int16_at "$data/NODE3.DAT" 6)" = 1 ] || fail "node 3 without the defaults"
[ "$(pstring_at "$data/NODE3.DAT" 8)" = "AT &C1 S0=0 X4 H0 M0 E1 Q0 V1|" ] || fail "node 3 modem default"

# Node 3 shows its own port; its speed becomes 7.
item M-n 2 "Flow control"
screen_text | grep -qF "Port ..................  1" || fail "node 3 shows another node's port"
keys Tab Tab End BSpace
keys -l 7
leave "Flow control"

# The Node Settings screen is missing: its NOTE, then the menu again.
pick M-n 3
keys Enter
wait_for "The screen file CFGRES\\Node3.CRS is missing."
screen_text | grep -qF " NOTE " || fail "no NOTE box"
keys Enter
wait_gone "is missing"
screen_text | grep -qF "Node Settings" || fail "Nodes pull-down gone after the NOTE"
screen_row 24 | grep -qF "Editing Node #3" || fail "node changed by the missing screen"

switch_to 1
[ "$(int16_at "$data/NODE3.DAT" 2)" = 7 ] || fail "node 3 not saved by the switch back"
item M-n 2 "Flow control"
screen_text | grep -qF "Port ..................  4" || fail "node 1 read back wrong"
leave "Flow control"

code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
[ "$(int16_at "$data/NODE1.DAT" 6)" = 4 ] || fail "node 1 at exit"
[ "$(int16_at "$data/NODE3.DAT" 2)" = 7 ] || fail "node 3 at exit"
[ "$(int16_at "$data/NODE3.DAT" 6)" = 1 ] || fail "node 3 port at exit"
echo ok
