# Shared helpers for the end-to-end tests: a board in a temporary folder,
# and kivocfg running in a real terminal (a private tmux server) driven by
# send-keys and read back with capture-pane.
set -eu

BIN=${TALLOWICK_BIN:?run through ctest}
DATA=${TALLOWICK_DATA:?run through ctest}

WORK=$(mktemp -d /tmp/tallowick-e2e-XXXXXX)
SOCK="tw$$"
BOARD="$WORK/KIVOZQ"
mkdir -p "$BOARD/CFGRES"
cp "$DATA"/CFGRES/*.CRS "$BOARD/CFGRES/"

cleanup() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  echo "--- chosen item: $(cells choice 2>/dev/null); bars: ---" >&2
  cells bar >&2 2>/dev/null || true
  exit 1
}

# Starts a command in a terminal of the given size, in a folder.  Once it
# has ended the shell records the terminal's settings, sets the pane's
# title to "ended" (the last bytes of the pane's output, seen on no
# screen) and then the exit code, and keeps the pane.
start_term_in() {  # folder cols rows command...
  local dir=$1 cols=$2 rows=$3
  shift 3
  tmux -L "$SOCK" -f /dev/null new-session -d -s t -x "$cols" -y "$rows" \
    "cd '$dir' && env -u KIVO_DRIVE -u KIVO_DRIVE_C TERM=xterm-256color $* ; code=\$?; stty -a > '$WORK/stty'; printf '\\033]2;ended\\007'; echo \"EXIT=\$code\" > '$WORK/exit'; sleep 600"
  tmux -L "$SOCK" set -g remain-on-exit on >/dev/null
}

# Once the program has ended, the terminal is as it found it: cooked mode
# with echo (as the shell behind it recorded them), the normal screen and
# no mouse reporting.
terminal_restored() {  # what, for the messages
  grep -q " icanon" "$WORK/stty" || fail "$1: terminal left raw: $(cat "$WORK/stty")"
  grep -qE "(^| )echo( |$)" "$WORK/stty" || fail "$1: echo off: $(cat "$WORK/stty")"
  [ "$(tmux -L "$SOCK" display -p -t t '#{alternate_on}')" = 0 ] || fail "$1: alternate screen"
  [ "$(tmux -L "$SOCK" display -p -t t '#{mouse_any_flag}#{mouse_sgr_flag}')" = 00 ] || fail "$1: mouse reporting left on"
}

# The same in the board's folder.
start_term() { start_term_in "$BOARD" "$@"; }

start_kivocfg() {  # rows [args]
  local rows=$1
  shift
  start_term 80 "$rows" "'$BIN/kivocfg'" "$@"
}

screen_text() { tmux -L "$SOCK" capture-pane -p -t t; }
screen_row() { screen_text | sed -n "${1}p"; }
keys() { tmux -L "$SOCK" send-keys -t t "$@"; }
# What only colours tell (the bar of a list, the chosen item of a
# pull-down), read by tests/e2e/cells.py from the screen with its colours.
CELLS="$(dirname "${BASH_SOURCE[0]}")/cells.py"
cells() { tmux -L "$SOCK" capture-pane -p -e -t t | python3 "$CELLS" "$@"; }

# Every wait below looks again until what it waits for is there, for up
# to WAIT_SECONDS: a sanitizer build on a loaded machine is slow.
WAIT_SECONDS=${WAIT_SECONDS:-30}

# Runs a command until it succeeds; says whether it did in time.
eventually() {  # command...
  local end=$((SECONDS + WAIT_SECONDS))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# Waits until a command succeeds; fails with the message if it never does.
wait_until() {  # message command...
  local message=$1
  shift
  eventually "$@" || fail "$message"
}

shows() { screen_text | grep -qF -- "$1"; }
hides() { ! shows "$1"; }

# Waits until the screen shows a text, or a line that matches a pattern.
wait_for() { wait_until "screen never showed: $1" shows "$1"; }
matches() { screen_text | grep -qE -- "$1"; }
wait_match() { wait_until "screen never matched: $1" matches "$1"; }

# Waits until the program has ended; prints its exit line ("EXIT=0").
wait_exit() {
  wait_until "program did not end" test -s "$WORK/exit"
  cat "$WORK/exit"
}

# Waits until the child-logging tool (tools/childlog) has recorded n runs
# whole in its log (one unless told).
ran() { [ "$(grep -cx end "$1" 2>/dev/null)" -ge "$2" ] 2>/dev/null; }
wait_logged() { wait_until "the child never recorded run ${2:-1} in $1" ran "$1" "${2:-1}"; }

# Checks what the child-logging tool recorded of its runs: python
# expressions over runs (each a dict of its "arg", "env" and "fd" lists and
# its "cwd", as the child had them), board, work, prompt (PROMPT_VALUE) and
# folder (FOLDER).
check_runs() {  # log message expression...
  local log=$1 message=$2
  shift 2
  BOARD="$BOARD" WORK="$WORK" PROMPT_VALUE="${PROMPT_VALUE:-}" python3 - "$log" "$@" <<'PY' || fail "$message"
import os, re, sys
def unescape(s):
    return re.sub(r"\\(x[0-9A-Fa-f]{2}|.)",
                  lambda m: "\n" if m.group(1) == "n" else
                  chr(int(m.group(1)[1:], 16)) if len(m.group(1)) == 3 else m.group(1), s)
runs, cur = [], None
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.rstrip("\n")
    if line == "run":
        cur = {"arg": [], "env": [], "fd": [], "cwd": None}
        runs.append(cur)
    elif line != "end":
        key, _, value = line.partition(" ")
        if key == "cwd":
            cur["cwd"] = unescape(value)
        else:
            cur[key].append(unescape(value))
board, work = os.environ["BOARD"], os.environ["WORK"]
prompt, folder = os.environ["PROMPT_VALUE"], os.environ.get("FOLDER", "")
wrong = [e for e in sys.argv[2:] if not eval(e)]
if wrong:
    sys.exit("not so: %s\nruns: %r" % (wrong, runs))
PY
}
# No run kept a descriptor of the editor's beyond the standard three.
NO_DESCRIPTORS="not [f for r in runs for f in r['fd'] if int(f.split(' ')[0]) > 2]"

# The program running in our own terminal (other tests run beside us).
kivocfg_pid() {
  local shell_pid
  shell_pid=$(tmux -L "$SOCK" display -p -t t '#{pane_pid}')
  pgrep -P "$shell_pid" | head -1
}

# CPU clock ticks (1/100 s) a process used over two seconds, for a wait that
# must not burn the CPU.
idle_ticks() {  # pid
  python3 - "$1" <<'PY'
import sys, time
def used(pid):
    f = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(f[11]) + int(f[12])
a = used(sys.argv[1])
time.sleep(2)
print(used(sys.argv[1]) - a)
PY
}

# An Esc that leaves the screen as it is: sent, and waited for until the
# program has read it (the bytes it has read go up).
bytes_read() { awk '$1 == "rchar:" { print $2 }' "/proc/$1/io"; }
read_more() { [ "$(bytes_read "$1")" -gt "$2" ]; }
esc_unseen() {
  local pid before
  pid=$(kivocfg_pid)
  before=$(bytes_read "$pid")
  keys Escape
  wait_until "the program never read the Esc" read_more "$pid" "$before"
  sleep 0.1   # no trace to wait for: a lone Esc is told by 50 ms with no key after it
}

# Byte at an offset of a file, in decimal.
byte_at() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
# A length-prefixed string at an offset.
pstring_at() {
  local len
  len=$(byte_at "$1" "$2")
  dd if="$1" bs=1 skip=$(($2 + 1)) count="$len" 2>/dev/null
}
# A signed 16-bit little-endian number at an offset.
int16_at() { od -An -td2 --endian=little -j "$2" -N2 "$1" | tr -d ' '; }

# Fails with a message unless a file holds zero bytes outside the given
# byte ranges (offset:length ...).
zero_except() {  # file message ranges...
  python3 - "$1" "${@:3}" <<'PY' || fail "$2"
import sys
b = open(sys.argv[1], "rb").read()
allowed = set()
for r in sys.argv[2:]:
    off, n = map(int, r.split(":"))
    allowed.update(range(off, off + n))
bad = [i for i in range(len(b)) if b[i] != 0 and i not in allowed]
sys.exit("bytes at %s" % bad[:10] if bad else 0)
PY
}

# Fails unless two files have the same size and differ only inside the
# given byte ranges (offset:length ...).
same_except() {  # before after ranges...
  python3 - "$@" <<'PY' || fail "$2 changed outside the edited fields"
import sys
a = open(sys.argv[1], "rb").read()
b = open(sys.argv[2], "rb").read()
allowed = set()
for r in sys.argv[3:]:
    off, n = map(int, r.split(":"))
    allowed.update(range(off, off + n))
if len(a) != len(b):
    sys.exit("size %d became %d" % (len(a), len(b)))
bad = [i for i in range(len(a)) if a[i] != b[i] and i not in allowed]
if bad:
    sys.exit("bytes changed at %s" % bad[:20])
PY
}

# Waits until the screen no longer shows a text.
wait_gone() { wait_until "screen still shows: $1" hides "$1"; }

# Waits until the screen is exactly a text.
screen_is() { [ "$(screen_text)" = "$1" ]; }
wait_screen() { wait_until "screen not restored" screen_is "$1"; }

# A fresh terminal for another start of the program: a tmux server of its
# own, since the one before, ended, may still be going down.
runs=0
new_terminal() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  SOCK="tw$$-$runs"
  rm -f "$WORK/exit" "$WORK/stty"
}

# A NOTE box whole on the 80 columns: the line with the text has both of
# the box's sides.
note_whole() {  # text on one of its lines
  screen_text | grep -qE "║ [^║]*$1[^║]* ║" || fail "the NOTE with \"$1\" is not whole on the screen"
}

# A NOTE that names what it should, fits the screen and ends with its last
# words; answered with Enter.
told() {  # text-on-its-first-line named-text last-words
  wait_for "$1"
  screen_text | grep -qF -- "$2" || fail "the NOTE does not say: $2"
  note_whole "$1"
  screen_text | grep -qF -- "$3" || fail "the NOTE's last words are missing: $3"
  keys Enter
  wait_gone "$1"
}

# The menu bar's titles by their hot keys.
title_of() {  # hotkey
  case $1 in
    M-e) echo Exit ;; M-s) echo System ;; M-u) echo User ;; M-m) echo Messages ;;
    M-f) echo Files ;; M-d) echo Display ;; M-l) echo Languages ;; M-n) echo Nodes ;;
    *) echo "no title has the hot key $1" >&2; exit 1 ;;
  esac
}

# The help of a pull-down's item, as the board's screen file gives it.
item_help() {  # title n
  sed -n "s/^?$2, //p" "$BOARD/CFGRES/$1.CRS" | tr -d '\r' | cut -c1-60
}
chosen() {  # title n help
  [ "$(cells choice)" = "$1 $2" ] && screen_text | tail -n 1 | grep -qF -- "HELP: $3"
}
# Waits until the open pull-down is a title's with its item n chosen and
# that item's help on the help row (the last row painted, so the rest of
# the change is on the screen too).
wait_choice() {  # title n
  wait_until "the $1 pull-down never had its item $2 chosen" chosen "$1" "$2" "$(item_help "$1" "$2")"
}

# Opens a title's pull-down by its hot key and moves to its item n.
pick() {  # hotkey n
  local title i
  title=$(title_of "$1")
  keys "$1"
  wait_choice "$title" 1
  for i in $(seq 2 "$2"); do
    keys Down
    wait_choice "$title" "$i"
  done
}

# Opens item n (from 1) of a title's pull-down.
item() {  # hotkey n text-of-its-screen
  pick "$1" "$2"
  keys Enter
  wait_for "$3"
}

# The bar of a list is on a row that shows a text, or on row n of its
# frame.
on_bar() { cells bar | cut -f 3- | grep -qF -- "$1"; }
wait_bar() { wait_until "the bar never came to: $1" on_bar "$1"; }
bar_on_row() { cells bar | cut -f 2 | grep -qx -- "$1"; }
wait_bar_row() { wait_until "the bar never came to row $1 of its list" bar_on_row "$1"; }

# A button has the focus: it is drawn between arrows.
focused() { screen_text | grep -qE -- "►[[:space:]]*$1[[:space:]]*◄"; }
wait_button() { wait_until "the button $1 never had the focus" focused "$1"; }

# The editor on the 25-row screen with the file manager open on the first
# file area, whose folder holds a file its database does not describe.
start_file_manager() {
  start_kivocfg 25 -25
  wait_for "KIVOCFG 1.04"
  item M-f 2 "Area name"
  keys m
  wait_for "Orphan File."
}

# The editor with the DOS shell of its Exit menu running, its memory image
# swapped to a file in $WORK/swap: the shell is the child-logging tool,
# waiting a minute.  Sets pid (the editor's) and child (the shell's).
start_dos_shell() {  # what, for the messages
  mkdir -p "$WORK/bin" "$WORK/swap"
  cp "$BIN/../tools/childlog" "$WORK/bin/shell"
  rm -f "$WORK/child.log"
  start_term 80 50 "COMSPEC='$WORK/bin/shell' CHILDLOG='$WORK/child.log' CHILDLOG_WAIT_MS=60000 TMP='$WORK/swap' '$BIN/kivocfg'"
  wait_for "DOS Shell"
  keys Enter
  wait_for "DOS SHELL, Type <EXIT> to return."
  wait_logged "$WORK/child.log"
  pid=$(kivocfg_pid)
  child=$(pgrep -P "$pid" | head -1)
  [ -n "$child" ] || fail "$1: no child running"
  [ -n "$(ls -A "$WORK/swap")" ] || fail "$1: no swap file while the child runs"
}

# Ends a screen with Esc and waits for it to go: once it is gone the Esc
# was read alone, and the next key cannot join it as an Alt key.
leave() {  # text-of-its-screen
  wait_for "$1"
  keys Escape
  wait_gone "$1"
}

# Exit, Save and Exit: prints the exit line ("EXIT=0").
save_and_exit() {
  pick M-e 2
  keys Enter
  wait_exit
}
