#!/usr/bin/env bash
# Message areas in a real terminal: the list starts with "General Mail"
# and the blank row, an area added with Ins and edited twice through its
# screen reaches MSGBASE.DAT at once, at its fields' offsets, and the area
# that was there keeps every byte.
. "$(dirname "$0")/lib.sh"

msgs="$BOARD/KIVODATA/MSGBASE.DAT"
R=403

start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"

item M-m 2 "Area name"
wait_for "General Mail"
[ "$(stat -c %s "$msgs")" = $((2 * R)) ] || fail "MSGBASE.DAT not made with its blank row"
cp "$msgs" "$WORK/msgs.before"

# Ins: a new area before row 1, its screen open at once.
keys IC
wait_for "Tag line under each message"
keys -l "Chat Room"
keys Tab
keys Enter               # the kind steps Local to Echo
wait_for "Kind .................. [Echo]"
keys Escape
wait_gone "Tag line under each message"
wait_for "Chat Room"
screen_text | grep -q "Chat Room .*ECHO" || fail "the new row without its kind"

# Enter edits it again: its forum becomes 3.
keys Enter
wait_for "Tag line under each message"
keys Tab Tab Tab Tab Tab
keys End BSpace BSpace BSpace
keys -l 3
leave "Tag line under each message"

# Written at once, before the list closes.
[ "$(stat -c %s "$msgs")" = $((3 * R)) ] || fail "size $(stat -c %s "$msgs")"
[ "$(pstring_at "$msgs" 0)" = "Chat Room" ] || fail "name"
[ "$(int16_at "$msgs" 222)" = 1 ] || fail "kind"
[ "$(int16_at "$msgs" 135)" = 3 ] || fail "forum"
[ "$(int16_at "$msgs" 220)" = 999 ] || fail "sysop's access of a new area"
[ "$(pstring_at "$msgs" 74)" = "Tallowick/ZQ 1.04 | Number One by Default!" ] || fail "tag of a new area"
# Nothing else in the new record but those fields.
head -c $R "$msgs" > "$WORK/new"
zero_except "$WORK/new" "the new record holds more than its fields" 0:37 74:63 220:4
# The old areas moved up one record, byte for byte.
tail -c $((2 * R)) "$msgs" | cmp -s - "$WORK/msgs.before" || fail "General Mail and the blank row changed"

leave "Area name"

# Opened again, the list shows all three rows.
item M-m 2 "Area name"
wait_for "Chat Room"
screen_text | grep -q "2 .*General Mail" || fail "General Mail not on row 2"
leave "Area name"

code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
[ "$(stat -c %s "$msgs")" = $((3 * R)) ] || fail "MSGBASE.DAT changed at exit"
echo ok
