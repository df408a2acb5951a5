#!/usr/bin/env bash
# The board's files as an operator finds them: a user saved with no access
# profile to apply keeps "no limit" in its daily limits; record files that
# end in a partial record show their whole records only and are left as
# they are, told once in a NOTE that fits the screen; a short forum or
# profile table is kept beside the new table that takes its place.
. "$(dirname "$0")/lib.sh"

data="$BOARD/KIVODATA"
dat="$data/KIVOUSER.DAT"
R=548
mkdir -p "$data"

hex_at() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }

# Users: one of access -1, a user file that ends in 110 bytes that are no
# user, made by the board's tools as the operator found it.
python3 - "$WORK" <<'PY'
import struct, sys
w = sys.argv[1]
R = 548
def user(name, access):
    b = bytearray(R)
    b[0] = len(name); b[1:1 + len(name)] = name.encode()
    struct.pack_into("<h", b, 261, access)
    struct.pack_into("<hh", b, 422, 0, 0)   # daily limits the board reads as none a day
    return bytes(b)
open(w + "/users", "wb").write(user("Ann", 5) + user("Neg", -1) + user("Cy", 0) + b"\x11" * 110)
def rec(name, size):
    b = bytearray(size)
    b[0] = len(name); b[1:1 + len(name)] = name.encode()
    return bytes(b)
frag = b"\x05ABCDE" + b"\x11" * 68
open(w + "/bulletins", "wb").write(rec("First", 213) + rec("Second", 213) + frag)
open(w + "/FORUM", "wb").write(b"\x04Zork" + bytes(range(95)))
open(w + "/ACCPROF", "wb").write(b"\x04Zork" + bytes(95))
PY

# ---------------------------------------------------------------- item 1
# A new board, no ACCPROF.DAT yet: a user added and left with Esc has
# FF FF FF FF at offsets 422 to 425.
new_terminal
start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"
item M-u 1 "No.    Name"
keys IC
wait_for "Password ...."
keys -l abc
wait_for "Name ........... [abc_"
keys Escape
wait_gone "Password ...."
wait_for "Abc"
[ "$(hex_at "$dat" 422 4)" = ffffffff ] || fail "the new user's daily limits are $(hex_at "$dat" 422 4)"
[ -e "$data/ACCPROF.DAT" ] && fail "ACCPROF.DAT made by saving a user"
leave "No.    Name"
code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"

# ------------------------------------------------------------ items 1, 2
# Three users and 110 bytes: the list shows three, the NOTE names the file
# once, and the file stays as it was; a user of access -1 saved when the
# profile file exists keeps "no limit".
cp "$WORK/users" "$dat"
rm -f "$data/KIVOUSER.CRC"
new_terminal
start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"
item M-u 3 "Profile name"
wait_for "999  │ SysOp"
leave "Profile name"
item M-u 1 "ends in a partial record of 110"
told "ends in a partial record" 'KIVODATA\KIVOUSER.DAT ends in a partial record of 110' "as it is."
wait_for "3    │ Cy"
screen_text | grep -q "4    │" && fail "the partial record is shown as a user"
cmp -s "$dat" "$WORK/users" || fail "opening the list changed KIVOUSER.DAT"
[ "$(stat -c %s "$data/KIVOUSER.CRC")" = 24 ] || fail "KIVOUSER.CRC holds $(stat -c %s "$data/KIVOUSER.CRC") bytes, not three entries"
keys Down
wait_bar "Neg"
keys Enter
wait_for "Password ...."
keys Escape
wait_gone "Password ...."
[ "$(hex_at "$dat" $((R + 422)) 4)" = ffffffff ] || fail "user Neg's daily limits are $(hex_at "$dat" $((R + 422)) 4)"
[ "$(stat -c %s "$dat")" = $((3 * R + 110)) ] || fail "KIVOUSER.DAT changed its size"
tail -c 110 "$dat" | cmp -s - <(tail -c 110 "$WORK/users") || fail "the partial record changed"
leave "No.    Name"
screen_text | grep -q "partial record" && fail "told twice"

# ---------------------------------------------------------------- item 3
# Two bulletins and 74 bytes: two rows and the blank one, never "ABCDE";
# the blank record goes before the 74 bytes, which stay as they were.
cp "$WORK/bulletins" "$data/BULLBASE.DAT"
item M-d 2 "ends in a partial record of 74"
told "ends in a partial record" 'KIVODATA\BULLBASE.DAT ends in a partial record of 74' "as it is."
wait_for "2    │ Second"
screen_text | grep -q "ABCDE" && fail "the partial record is shown as a bulletin"
screen_text | grep -q "4369" && fail "the partial record's access is shown"
python3 - "$data/BULLBASE.DAT" "$WORK/bulletins" <<'PY' || fail "BULLBASE.DAT not its records, a blank one and the 74 bytes"
import sys
now, was = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
sys.exit(0 if now == was[:426] + bytes(213) + was[426:] else "BULLBASE.DAT holds %d bytes" % len(now))
PY
leave "Title"

# ---------------------------------------------------------------- item 4
# A 100-byte FORUM.DAT or ACCPROF.DAT: kept as .CUT, a new table in its
# place, both files named in the NOTE; nothing of the short file is shown.
short_table() {  # file hotkey item first-row-of-a-new-table screen-text size
  cp "$WORK/$1" "$data/$1.DAT"
  item "$2" "$3" "held only 100 bytes"
  told "held only 100 bytes" "KIVODATA\\$1.DAT held only 100 bytes" "KIVODATA\\$1.CUT, and a new table takes its place."
  wait_for "$4"
  screen_text | grep -q "Zork" && fail "$1: an entry of the short file is shown"
  leave "$5"
  cmp -s "$data/$1.CUT" "$WORK/$1" || fail "$1.CUT is not the short file"
  [ "$(stat -c %s "$data/$1.DAT")" = "$6" ] || fail "$1.DAT is not a new table"
}
short_table FORUM M-m 1 "1    │ Main Forum" "Forum name" 33000
[ "$(pstring_at "$data/FORUM.DAT" 0)" = "Main Forum" ] || fail "the new table's first forum"
[ "$(byte_at "$data/FORUM.DAT" 33)" = 0 ] || fail "a second forum in the new table"
short_table ACCPROF M-u 3 "0    │ Locked Out" "Profile name" 40000
[ "$(pstring_at "$data/ACCPROF.DAT" 0)" = "Locked Out" ] || fail "level 0 of the new table"
[ "$(pstring_at "$data/ACCPROF.DAT" 17)" = "MAIN" ] || fail "level 0's main menu"

code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
echo ok
