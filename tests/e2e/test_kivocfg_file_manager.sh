#!/usr/bin/env bash
# The file area manager in a real terminal: Files, File Areas, Manage on
# the new-files area lists its folder with the description the database
# gives one file, an orphan described through its screen moves up among
# the described files, and closing the manager writes the four database
# files with both descriptions, byte for byte, and erases the swap file.
# A SIGTERM while the manager is open erases the swap file too and leaves
# the database as it was.
. "$(dirname "$0")/lib.sh"

area="$BOARD/FILES/NEWFILES"
mkdir -p "$area"
head -c 100 /dev/zero > "$area/A.ZIP"
head -c 200 /dev/zero > "$area/B.ZIP"
head -c 300 /dev/zero > "$area/C.ZIP"
: > "$area/EMPTY.ZIP"
touch -d "1994-05-12 12:00" "$area"/*.ZIP

# The database describes A.ZIP, with bytes of the board's own in its record.
python3 - "$BOARD/NEWFILES" <<'PY'
import struct, sys
base = sys.argv[1]
def pstr(s, cap):
    b = s.encode()
    return bytes([len(b)]) + b + bytes(cap - len(b))
head = pstr("A.ZIP", 12) + struct.pack("<iih", 940512, 100, 3) + bytes(range(0x41, 0x41 + 23)) \
    + struct.pack("<h", 9) + pstr("Uploader", 30)
open(base + ".MDB", "wb").write(head + struct.pack("<hh", 0, 1) + bytes(2))
open(base + ".TDB", "wb").write(bytes(9) + struct.pack("<hh", 0, 1) + pstr("Old description", 48))
open(base + ".NDB", "wb").write(bytes(9) + struct.pack("<hh", 0, 1) + pstr("A.ZIP", 12))
open(base + ".DDB", "wb").write(bytes(9) + struct.pack("<hhi", 0, 1, 940512))
PY
for x in MDB TDB NDB DDB; do cp "$BOARD/NEWFILES.$x" "$WORK/before.$x"; done

start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"
item M-f 2 "Area name"
wait_for "New Files"

keys m
wait_for "Orphan File."
wait_gone "Sorting File Area!"
screen_text | grep -q "A.ZIP .*100.*05-12-94.*Old description" || fail "A.ZIP without its description"
screen_text | grep -q "EMPTY.ZIP" && fail "an empty file listed"
[ -f "$BOARD/CFGSWAP1.\$\$\$" ] || fail "no swap file while the manager is open"
[ "$(stat -c %a "$BOARD/CFGSWAP1.\$\$\$")" = 600 ] || fail "swap file readable by others"

# B.ZIP, the first orphan: its first description line typed on its screen.
keys Down
wait_bar "B.ZIP"
keys Enter
wait_for "File Description"
keys Down Down Down Down
keys -l "Brand new words"
leave "File Description"
wait_gone "Sorting File Area!"
wait_for "Brand new words"
screen_text | grep -q "B.ZIP .*Brand new words" || fail "B.ZIP not described"
[ "$(screen_text | grep -c "Orphan File.")" = 1 ] || fail "C.ZIP should be the one orphan left"

# Closing the manager writes the database.
keys Escape
wait_gone "Brand new words"
wait_for "Area name"
[ -e "$BOARD/CFGSWAP1.\$\$\$" ] && fail "swap file left after closing"
python3 - "$BOARD/NEWFILES" "$WORK/before" <<'PY' || fail "database bytes"
import struct, sys
base, before = sys.argv[1], sys.argv[2]
def pstr(s, cap):
    b = s.encode()
    return bytes([len(b)]) + b + bytes(cap - len(b))
old_main = open(before + ".MDB", "rb").read()
b_head = pstr("B.ZIP", 12) + struct.pack("<iih", 940512, 200, 0) + bytes(23) + struct.pack("<h", 0) + pstr("", 30)
want = {
    "MDB": old_main + b_head + struct.pack("<hh", 1, 1) + bytes(2),
    "TDB": open(before + ".TDB", "rb").read() + bytes(9) + struct.pack("<hh", 1, 1) + pstr("Brand new words", 48),
    "NDB": open(before + ".NDB", "rb").read() + bytes(9) + struct.pack("<hh", 1, 1) + pstr("B.ZIP", 12),
    "DDB": open(before + ".DDB", "rb").read() + bytes(9) + struct.pack("<hhi", 1, 1, 940512),
}
for ext, data in want.items():
    got = open(base + "." + ext, "rb").read()
    if got != data:
        sys.exit("%s: %r\nwanted %r" % (ext, got, data))
PY
for x in MDB TDB NDB DDB; do cp "$BOARD/NEWFILES.$x" "$WORK/saved.$x"; done

leave "Area name"
code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"

# A SIGTERM with the manager open: the exit chain erases the swap file;
# nothing is written.
new_terminal
start_file_manager
[ -f "$BOARD/CFGSWAP1.\$\$\$" ] || fail "no swap file while the manager is open"
kill -TERM "$(kivocfg_pid)"
code=$(wait_exit)
[ "$code" = "EXIT=255" ] || fail "SIGTERM: exit code $code"
[ -e "$BOARD/CFGSWAP1.\$\$\$" ] && fail "swap file left after SIGTERM"
for x in MDB TDB NDB DDB; do
  cmp -s "$BOARD/NEWFILES.$x" "$WORK/saved.$x" || fail "NEWFILES.$x changed by SIGTERM"
done
ls -a "$BOARD" | grep -q '^\.kivo-' && fail "a work file was left"
echo ok
