#!/usr/bin/env bash
# Settings edited on the System and Nodes screens reach the record files
# through Save and Exit, at their fields' offsets and nowhere else: one
# field of each kind (text, integer with wrap-around, choice, integer or
# none set and cleared, folder, the archivers' folder stored as typed).
. "$(dirname "$0")/lib.sh"

sys="$BOARD/KIVODATA/KIVOCFG.DAT"
node="$BOARD/KIVODATA/NODE1.DAT"

start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"
[ -s "$sys" ] && [ -s "$node" ] || fail "record files not made"
cp "$sys" "$WORK/sys.before"
cp "$node" "$WORK/node.before"

backspaces() { local i; for i in $(seq 1 "$1"); do keys BSpace; done; }

# General Settings: the sysop's name (text), the hidden sysop (choice),
# the key time-out (integer: 40000 keeps its low 16 bits).
item M-s 1 "Sysop's name"
keys End
keys -l '!'
keys Tab Tab
keys Enter                 # the choice steps No to Yes
keys Tab
keys End
backspaces 6
keys -l 40000
leave "Sysop's name"

# Callback Verifier: the first file ratio cleared (none), the expiry days set.
item M-s 2 "Verifier in use"
for i in 1 2 3 4 5 6; do keys Tab; done
keys End
backspaces 6
for i in 1 2 3 4 5 6 7; do keys Tab; done
keys -l 30
leave "Verifier in use"

# Paths and Options: a folder typed without its final backslash.
item M-s 3 "Message base folder"
keys End
backspaces 45
keys -l 'D:\MAIL'
leave "Message base folder"

# Archivers: the archivers' folder is stored as typed.
item M-f 4 "Archivers' folder"
for i in $(seq 1 15); do keys Tab; done
keys End
backspaces 45
keys -l 'X:\ARC'
leave "Archivers' folder"

# Modem Settings of node 1: the port.
item M-n 2 "Flow control"
keys Tab End BSpace
keys -l 2
leave "Flow control"

code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"

[ "$(pstring_at "$sys" 0)" = "Generic SysOp!" ] || fail "SYSOP_NAME: $(pstring_at "$sys" 0)"
[ "$(int16_at "$sys" 1491)" = 1 ] || fail "HIDESYSOP: $(int16_at "$sys" 1491)"
[ "$(int16_at "$sys" 74)" = -25536 ] || fail "KEY_TIME_OUT: $(int16_at "$sys" 74)"
[ "$(int16_at "$sys" 207)" = -1 ] || fail "CBV_UFILE_RATIO: $(int16_at "$sys" 207)"
[ "$(int16_at "$sys" 221)" = 30 ] || fail "CBV_EXP_DAYS: $(int16_at "$sys" 221)"
[ "$(pstring_at "$sys" 1212)" = 'D:\MAIL\' ] || fail "HUDSONDIR: $(pstring_at "$sys" 1212)"
[ "$(pstring_at "$sys" 1354)" = 'X:\ARC' ] || fail "ARCPATH: $(pstring_at "$sys" 1354)"
[ "$(int16_at "$node" 6)" = 2 ] || fail "MODEM_PORT: $(int16_at "$node" 6)"
# Strings may leave old characters after their new length; nothing else moves.
same_except "$WORK/sys.before" "$sys" 0:37 1491:2 74:2 207:2 221:2 1212:43 1354:43
same_except "$WORK/node.before" "$node" 6:2
echo ok
