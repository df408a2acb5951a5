#!/usr/bin/env bash
# A large board in a real terminal: the user list of 100 000 users reaches
# and finds the user 99 990; a file list of 100 000 lines imported into an
# area folder of 10 000 files shows its import window as it goes and
# describes every file of the folder it names.
. "$(dirname "$0")/lib.sh"

data="$BOARD/KIVODATA"
mkdir -p "$data" "$BOARD/BIG"
python3 - "$BOARD" <<'PY'
import os, struct, sys, zlib
board = sys.argv[1]
R = 548
def name_crc(s):
    t = s.strip().upper().encode()
    return zlib.crc32(bytes([len(t)]) + t, 0xFFFFFFFF) ^ 0xFFFFFFFF
users, index = bytearray(), bytearray()
for n in range(100000):
    name = "Member %d" % n
    u = bytearray(R)
    u[0] = len(name); u[1:1 + len(name)] = name.encode()
    users += u
    index += struct.pack("<II", name_crc(name), 0)
open(board + "/KIVODATA/KIVOUSER.DAT", "wb").write(users)
open(board + "/KIVODATA/KIVOUSER.CRC", "wb").write(index)

def pstr(s, cap):
    b = s.encode()
    return bytes([len(b)]) + b + bytes(cap - len(b))
r = bytearray(304)
r[0:36] = pstr("Big", 35)
r[36:79] = pstr("C:\\KIVOZQ\\BIG\\", 42)
struct.pack_into("<hh", r, 89, 1, 2)
r[176:222] = pstr("BIGDB", 45)
open(board + "/KIVODATA/FILEBASE.DAT", "wb").write(bytes(r) + bytes(304))

lines = []
for n in range(10000):
    name = "F%07d.ZIP" % n
    open(board + "/BIG/" + name, "wb").write(b"x")
    lines += [name + "   A file of the folder, number %d" % n, "  its second line", "  | and its third"]
n = 0
while len(lines) < 100000:
    lines += ["G%07d.ZIP  not in the folder" % n, "  a line of a file that is not there"]
    n += 1
open(board + "/LIST.BBS", "w").write("\r\n".join(lines[:100000]) + "\r\n")
PY

start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"

# --------------------------------------------------------------- item 10
item M-u 1 "No.    Name"
wait_for "1    │ Member 0"
keys f
wait_for "Name or alias"
keys -l "member 99990"
keys Enter
wait_button Find
keys Enter
wait_for "99991│ Member 99990"
screen_text | grep -q "Not Found" && fail "user 99 990 not found"
leave "No.    Name"

# ---------------------------------------------------------------- item 9
item M-f 2 "Area name"
wait_for "│ Big"
keys m
wait_for "Only the first 1000 files"
keys Enter
wait_gone "Sorting File Area!"
wait_for "F0000000.ZIP"
keys i
wait_for "List file"
keys -l 'C:\KIVOZQ\LIST.BBS'
keys Enter
wait_button Import
keys Enter
# The window is on the screen while the import runs.
seen=""
for i in $(seq 1 3000); do
  s=$(screen_text)
  if printf '%s' "$s" | grep -qE -- '--> BIGDB.xDB|A file of the folder'; then seen=yes; break; fi
done
[ -n "$seen" ] || fail "the import window never appeared"
# The manager reads the area again: its folder is still too big to list.
wait_for "Only the first 1000 files"
keys Enter
wait_gone "Only the first 1000 files"
wait_gone "Sorting File Area!"
wait_for "F0000000.ZIP"
screen_text | grep -q "F0000000.ZIP.*A file of the folder, number 0 " || fail "the imported description is not listed"
[ "$(stat -c %s "$BOARD/BIGDB.MDB")" = $((10000 * 85)) ] || fail "BIGDB.MDB does not describe the 10 000 files"
[ "$(stat -c %s "$BOARD/BIGDB.TDB")" = $((30000 * 62)) ] || fail "BIGDB.TDB does not hold their 30 000 lines"
keys Escape
wait_for "The descriptions were not saved"
keys Enter
wait_for "Area name"
leave "Area name"
code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
echo ok
