#!/usr/bin/env bash
# Save and Exit writes both records back and leaves the thank-you line on
# the restored terminal; the 25-row screen comes with "-25".
. "$(dirname "$0")/lib.sh"

mkdir -p "$BOARD/KIVODATA"
# An existing system record with a tail beyond the record: both survive.
python3 - "$BOARD/KIVODATA/KIVOCFG.DAT" <<'PY'
import sys
rec = bytearray(1554)
name = b"Existing Sysop"
rec[0] = len(name); rec[1:1 + len(name)] = name
open(sys.argv[1], "wb").write(bytes(rec) + b"TAIL")
PY
before=$(md5sum < "$BOARD/KIVODATA/KIVOCFG.DAT")

start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"
[ "$(screen_row 10 | sed 's/^ *//;s/ *$//')" = "KIVOCFG 1.04" ] || fail "title not on row 10 with -25"
screen_row 25 | grep -qF "HELP:" || fail "help row 25"
[ "$(md5sum < "$BOARD/KIVODATA/KIVOCFG.DAT")" = "$before" ] || fail "file changed before Exit"

code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
screen_text | grep -qF " Thank-You for using KIVOCFG!" || fail "thank-you line"
terminal_restored "Save and Exit"

sys="$BOARD/KIVODATA/KIVOCFG.DAT"
[ "$(stat -c %s "$sys")" = 1558 ] || fail "tail lost"
[ "$(tail -c 4 "$sys")" = "TAIL" ] || fail "tail changed"
[ "$(pstring_at "$sys" 0)" = "Existing Sysop" ] || fail "record changed"
[ "$(stat -c %s "$BOARD/KIVODATA/NODE1.DAT")" = 478 ] || fail "node record"
echo ok
