#!/usr/bin/env bash
# The file area manager when things go wrong, as an operator meets them:
# an import of a list that is not there is told, naming the list, and the
# description typed before it stays (and is saved at closing); copying the
# marked files to an area whose folder is gone, or to the blank last area,
# is "ERROR COPYING FILES!"; a database file that cannot be written is
# named in a NOTE that fits the screen, as is a folder of too many files.
. "$(dirname "$0")/lib.sh"

mkdir -p "$BOARD/KIVODATA" "$BOARD/AREA" "$BOARD/BIG"
head -c 100 /dev/zero > "$BOARD/AREA/A.ZIP"
head -c 200 /dev/zero > "$BOARD/AREA/B.ZIP"
for i in $(seq 1001 2001); do echo x > "$BOARD/BIG/F$i.ZIP"; done
python3 - "$BOARD/KIVODATA/FILEBASE.DAT" <<'PY'
import struct, sys
def pstr(s, cap):
    b = s.encode()
    return bytes([len(b)]) + b + bytes(cap - len(b))
def area(name, folder, base):
    r = bytearray(304)
    r[0:36] = pstr(name, 35)
    r[36:79] = pstr(folder, 42)
    struct.pack_into("<hh", r, 89, 1, 2)      # FFORUMS, SORTTYPE (by name)
    r[176:222] = pstr(base, 45)
    return bytes(r)
open(sys.argv[1], "wb").write(area("Test", "C:\\KIVOZQ\\AREA\\", "TEST") + area("Gone", "C:\\KIVOZQ\\GONE\\", "GONE")
                              + area("Big", "C:\\KIVOZQ\\BIG\\", "BIG") + bytes(304))
PY

# The manager's buttons: Tab to the form, up to its first button (the form
# keeps the button it had), down to button n, Enter.
buttons=(Edit Mark Copy Orphan Delete Import Close)
button() {  # n
  keys Tab
  wait_match "►[^◄]*◄"
  local i
  for i in 1 2 3 4 5 6; do keys Up; done
  wait_button "${buttons[0]}"
  for i in $(seq 2 "$1"); do
    keys Down
    wait_button "${buttons[i - 1]}"
  done
  keys Enter
}

start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"
item M-f 2 "Area name"
wait_for "│ Test"
keys m
wait_gone "Sorting File Area!"
wait_for "B.ZIP"

# A description typed for B.ZIP, not written yet.
keys Down
wait_bar "B.ZIP"
keys Enter
wait_for "File Description"
keys Down Down Down Down
keys -l "Typed words"
leave "File Description"
wait_gone "Sorting File Area!"
wait_for "Typed words"

# ---------------------------------------------------------------- item 6
keys i
wait_for "List file"
keys -l 'C:\KIVOZQ\NOSUCH.BBS'
keys Enter
wait_button Import
keys Enter
told "Could not import" 'Could not import C:\KIVOZQ\NOSUCH.BBS (file not found)' "left as they were."
wait_for "Typed words"

# --------------------------------------------------------------- item 12
# The first row (B.ZIP, described first) marked, then copied to Gone (no
# folder) and to the blank area.
keys Up
wait_bar "B.ZIP"
keys Space
wait_for "■B.ZIP"
for row in 2 4; do
  button 3
  wait_for "Copy Marked Files"
  for i in $(seq 2 "$row"); do
    keys Down
    wait_bar "$i    │"
  done
  keys Tab
  wait_button Copy
  keys Enter
  wait_for "ERROR COPYING FILES!"
  screen_text | grep -q "Base Path" && fail "told Base Path Does not exist! for row $row"
  wait_gone "ERROR COPYING FILES!"
  wait_gone "Copy Marked Files"   # the keys go back to the list
done
[ -e "$BOARD/GONE" ] && fail "the missing folder was made"

# Closing writes the description typed before the import.
button 7
wait_gone "Typed words"
wait_for "Area name"
grep -qF "Typed words" "$BOARD/TEST.TDB" || fail "the description typed before the import was lost"

# --------------------------------------------------------------- item 11
# A database file in the way: the NOTE names TEST.NDB, the one that failed.
cp "$BOARD/TEST.MDB" "$WORK/TEST.MDB"
rm "$BOARD/TEST.NDB"
mkdir "$BOARD/TEST.NDB"
keys m
wait_gone "Sorting File Area!"
wait_for "Typed words"
keys Escape
told "Could not write" "Could not write TEST.NDB (file access denied)" "left as they were."
cmp -s "$BOARD/TEST.MDB" "$WORK/TEST.MDB" || fail "TEST.MDB changed"

# A folder of more files than the manager lists.
keys Down Down
wait_bar "Big"
keys m
told "Only the first 1000 files" 'Only the first 1000 files of C:\KIVOZQ\BIG\' "will not be saved."
wait_gone "Sorting File Area!"
wait_for "F1001.ZIP"
keys Escape
told "The descriptions were not saved" 'C:\KIVOZQ\BIG\ holds more than 1000' "files."
wait_for "Area name"
leave "Area name"
code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
echo ok
