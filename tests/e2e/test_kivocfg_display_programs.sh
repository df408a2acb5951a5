#!/usr/bin/env bash
# The Display menu's programs: ZQDraw with the current language's graphics
# folder and ZQPHOTO without options, both started in the folder ZQDRAW
# with the editor's PROMPT and none of its descriptors, the editor back in
# its folder with its screen afterwards.  A language folder holding shell
# syntax reaches the drawing program as one literal argument and runs
# nothing; with blanks in it, its words stay words.  A missing ZQDRAW is
# told in a NOTE box.
. "$(dirname "$0")/lib.sh"

LOGGER="$BIN/../tools/childlog"
LOG="$WORK/child.log"
mkdir -p "$BOARD/ZQDRAW" "$BOARD/KIVODATA" "$WORK/swap"
cp "$LOGGER" "$BOARD/ZQDRAW/ZQDRAW.EXE"
cp "$LOGGER" "$BOARD/ZQDRAW/zqphoto"
PROMPT_VALUE='$_Type [EXIT] to return to KIVOCFG.$_$p$g'

# A system record whose first language has the given folder.
board_language() {
  python3 - "$BOARD/KIVODATA/KIVOCFG.DAT" "$1" <<'PY'
import sys
rec = bytearray(1554)
def pstring(off, cap, text):
    b = text.encode("latin-1")[:cap]
    rec[off] = len(b)
    rec[off + 1:off + 1 + len(b)] = b
pstring(732, 16, "English")
pstring(732 + 17, 42, sys.argv[2])
open(sys.argv[1], "wb").write(bytes(rec))
PY
}


# Checks the runs of the log (python expressions, see check_runs): every
# run in the folder ZQDRAW, with the editor's PROMPT and none of its
# descriptors.
check_log() {
  check_runs "$LOG" "the programs' start: $*" "all(r['cwd'] == board + '/ZQDRAW' for r in runs)" \
    "all('PROMPT=' + prompt in r['env'] for r in runs)" "$NO_DESCRIPTORS" "$@"
}

no_pwned() {
  local f
  for f in "$BOARD/pw" "$BOARD/ZQDRAW/pw" "$WORK/pw" "$BOARD/ZQDRAW/pwGRAPHICS" /tmp/pw; do
    [ -e "$f" ] && fail "something ran: $f exists"
  done
  return 0
}

folder='L;touch${IFS}pw;$(touch${IFS}pw)|&\'
board_language "$folder"
start_term 80 50 "CHILDLOG='$LOG' TMP='$WORK/swap' '$BIN/kivocfg'"
wait_for "DOS Shell"
pick M-d 3
before=$(screen_text)
keys Enter  # item 3: ZQDraw
wait_logged "$LOG"
wait_screen "$before"
keys Down
wait_choice Display 4
before=$(screen_text)
keys Enter  # item 4: ZQPHOTO
wait_logged "$LOG" 2
wait_screen "$before"
FOLDER="$folder" check_log 'len(runs) == 2' \
  "runs[0]['arg'] == [board + '/ZQDRAW/ZQDRAW.EXE', '-DIR=' + folder + 'GRAPHICS\\\\']" \
  "runs[1]['arg'] == [board + '/ZQDRAW/zqphoto']"
no_pwned
[ -z "$(ls -A "$WORK/swap")" ] || fail "swap file left"
screen_text | grep -qF "KIVOCFG 1.04" || fail "the editor's screen did not come back"

# Blanks in the folder: the runner splits the tail into words, each one
# literal.
new_terminal
rm -f "$LOG"
board_language 'x; touch pw && touch pw'
start_term 80 50 "CHILDLOG='$LOG' TMP='$WORK/swap' '$BIN/kivocfg'"
wait_for "DOS Shell"
pick M-d 3
keys Enter
wait_logged "$LOG"
check_log 'len(runs) == 1' \
  "runs[0]['arg'][1:] == ['-DIR=x;', 'touch', 'pw', '&&', 'touch', 'pwGRAPHICS\\\\']"
no_pwned

# ZQPHOTO that found no display (its exit code 2), and ZQDraw that failed:
# each is told in a NOTE box, since their own words went by unseen.
new_terminal
rm -f "$LOG"
board_language 'L\'
start_term 80 50 "CHILDLOG='$LOG' CHILDLOG_EXIT=2 TMP='$WORK/swap' '$BIN/kivocfg'"
wait_for "DOS Shell"
pick M-d 4
keys Enter
wait_for "ZQPHOTO.EXE found no graphical display to open its window on."
keys Enter
wait_gone "found no graphical display"
keys Up
wait_choice Display 3
keys Enter
wait_for "ZQDraw.EXE ended with exit code 2."
keys Enter
wait_gone "ended with exit code"

# No ZQDRAW: a NOTE box, and the menu again.
rm -rf "$BOARD/ZQDRAW"
keys Down
wait_choice Display 4
keys Enter
wait_for "There is no folder ZQDRAW"
keys Enter
wait_until "the NOTE box stayed" hides "There is no folder ZQDRAW"
screen_text | grep -qF "ZQPhoto" || fail "the Display pull-down is gone"
# Still the editor's keys and folder: Save and Exit writes its records.
code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
[ "$(stat -c %s "$BOARD/KIVODATA/NODE1.DAT")" = 478 ] || fail "node record not where it belongs"
echo ok
