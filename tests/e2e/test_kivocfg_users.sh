#!/usr/bin/env bash
# Users in a real terminal: a new board's user file starts with one blank
# user; a user added with Ins, named and given a password, and then renamed
# with a new password reaches KIVOUSER.DAT at once at its fields' offsets,
# with KIVOUSER.CRC holding both CRC-32 values of every user, and takes the
# limits of its access level's profile; the password is never on the
# screen, only a star for each of its characters.
. "$(dirname "$0")/lib.sh"

dat="$BOARD/KIVODATA/KIVOUSER.DAT"
crc="$BOARD/KIVODATA/KIVOUSER.CRC"
R=548

# No screen may show a password, whole or in part.
no_password() {
  local s
  s=$(screen_text)
  for p in zebra ebra42 lion7 ion7; do
    printf '%s' "$s" | grep -qiF "$p" && fail "the screen shows the password ($p)"
  done
  return 0
}

# Types a text a character at a time, looking at the screen after each
# has moved the cursor on (the field it goes to is shown first).
cursor() { tmux -L "$SOCK" display -p -t t '#{cursor_x} #{cursor_y}'; }
cursor_at() { [ "$(cursor)" = "$1 $2" ]; }
type_slowly() {
  local text=$1 i x y
  for ((i = 0; i < ${#text}; i++)); do
    read -r x y < <(cursor)
    keys -l "${text:i:1}"
    wait_until "the cursor did not move on after \"${text:i:1}\"" cursor_at $((x + 1)) "$y"
    no_password
  done
}

# Checks KIVOUSER.DAT against the users expected and KIVOUSER.CRC against
# both checksums of each, computed here from the file as the board does:
# CRC-32 of the length byte and the trimmed upper-cased name, from 0, not
# inverted.
check_files() {  # "name|alias|password|access" for each user
  python3 - "$dat" "$crc" "$@" <<'PY' || fail "KIVOUSER.DAT or KIVOUSER.CRC not as expected"
import sys, zlib, struct
dat = open(sys.argv[1], "rb").read()
crc = open(sys.argv[2], "rb").read()
want = [w.split("|") for w in sys.argv[3:]]
R = 548
if len(dat) != R * len(want):
    sys.exit("KIVOUSER.DAT holds %d bytes" % len(dat))
def pstr(rec, off):
    return rec[off + 1:off + 1 + rec[off]].decode("latin-1")
def name_crc(s):
    t = s.strip().upper().encode("latin-1")
    return zlib.crc32(bytes([len(t)]) + t, 0xFFFFFFFF) ^ 0xFFFFFFFF
index = b""
for n, (name, alias, password, access) in enumerate(want):
    rec = dat[n * R:(n + 1) * R]
    got = (pstr(rec, 0), pstr(rec, 37), pstr(rec, 74), struct.unpack_from("<h", rec, 261)[0])
    if got != (name, alias, password, int(access)):
        sys.exit("user %d is %r" % (n, got))
    index += struct.pack("<II", name_crc(pstr(rec, 0)), name_crc(pstr(rec, 37)))
if crc != index:
    sys.exit("KIVOUSER.CRC is %s, not %s" % (crc.hex(), index.hex()))
PY
}

start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"

# The access profiles of a new board, highest level first; written whole.
item M-u 3 "Profile name"
wait_for "999  │ SysOp"
screen_text | grep -q "5    │ Verified" || fail "no Verified profile"
leave "Profile name"
[ "$(stat -c %s "$BOARD/KIVODATA/ACCPROF.DAT")" = 40000 ] || fail "ACCPROF.DAT not one table of 1000 profiles"

item M-u 1 "No.    Name"
wait_for "1    │"
[ "$(stat -c %s "$dat")" = $R ] || fail "KIVOUSER.DAT not made with its one blank user"
[ "$(int16_at "$dat" 340)" = -1 ] || fail "the blank user's daily time"
check_files "|||0"
cp "$dat" "$WORK/blank"

# Ins: a new user before row 1, its screen open at once on the name.
keys IC
wait_for "Password ...."
wait_for "Name ........... [_"
type_slowly "john smith"
keys Tab
wait_for "Alias .......... [_"
type_slowly "js"
keys Tab
wait_for "Password ....... [_"
type_slowly "zebra42"
wait_for "*******"
no_password
keys Escape
wait_gone "Password ...."
wait_for "John Smith"
no_password

# Written at once: the new user first, the blank user moved down a record.
check_files "John Smith|Js|Zebra42|0" "|||0"
tail -c $R "$dat" | cmp -s - "$WORK/blank" || fail "the first user changed"
# Nothing in the new record but its fields and the bank's daily minutes.
head -c $R "$dat" > "$WORK/new"
zero_except "$WORK/new" "the new user holds more than its fields" 0:11 37:3 74:8 354:2
[ "$(int16_at "$dat" 354)" = 45 ] || fail "the time bank's daily minutes of the system record"

# Enter edits it again: a new surname, access level 5, a new password.
keys Enter
wait_for "Password ...."
keys End BSpace BSpace BSpace BSpace BSpace
wait_for "Name ........... [John _"
type_slowly "Smyth"
keys Tab Tab
wait_for "*******"
for i in 1 2 3 4 5 6 7; do keys BSpace; done
wait_for "Password ....... [_"
type_slowly "lion7"
wait_for "[*****_"
no_password
for i in 1 2 3 4 5 6 7 8; do keys Tab; done
keys End BSpace
keys -l 5
wait_for "Access level ... [5_"
leave "Password ...."
wait_for "John Smyth"
no_password
check_files "John Smyth|Js|Lion7|5" "|||0"
[ "$(int16_at "$dat" 422)" = 8 ] || fail "daily files of the Verified profile"
[ "$(int16_at "$dat" 424)" = 4096 ] || fail "daily kilobytes of the Verified profile"

leave "No.    Name"
code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
check_files "John Smyth|Js|Lion7|5" "|||0"
[ -e "$BOARD/KIVODATA/KIVOUSER.TMP" ] && fail "the work file was left behind"
echo ok
