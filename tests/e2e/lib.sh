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
  exit 1
}

# Starts a command in a terminal of the given size; it runs in the board's
# folder, and the shell afterwards records the exit code and keeps the pane.
start_term() {  # cols rows command...
  local cols=$1 rows=$2
  shift 2
  tmux -L "$SOCK" -f /dev/null new-session -d -s t -x "$cols" -y "$rows" \
    "cd '$BOARD' && env -u KIVO_DRIVE -u KIVO_DRIVE_C TERM=xterm-256color $* ; echo \"EXIT=\$?\" > '$WORK/exit'; stty -a > '$WORK/stty'; sleep 600"
  tmux -L "$SOCK" set -g remain-on-exit on >/dev/null
}

start_kivocfg() {  # rows [args]
  local rows=$1
  shift
  start_term 80 "$rows" "'$BIN/kivocfg'" "$@"
}

screen_text() { tmux -L "$SOCK" capture-pane -p -t t; }
screen_row() { screen_text | sed -n "${1}p"; }
keys() { tmux -L "$SOCK" send-keys -t t "$@"; }

# Waits until the screen shows a text (up to ~10 s).
wait_for() {
  local i
  for i in $(seq 1 100); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "screen never showed: $1"
}

wait_exit() {
  local i
  for i in $(seq 1 100); do
    [ -s "$WORK/exit" ] && { cat "$WORK/exit"; return 0; }
    sleep 0.1
  done
  fail "program did not end"
}

# The program running in our own terminal (other tests run beside us).
kivocfg_pid() {
  local shell_pid
  shell_pid=$(tmux -L "$SOCK" display -p -t t '#{pane_pid}')
  pgrep -P "$shell_pid" | head -1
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

# Waits until the screen no longer shows a text (up to ~10 s).
wait_gone() {
  local i
  for i in $(seq 1 100); do
    screen_text | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "screen still shows: $1"
}

# Waits until the screen is exactly a text (up to ~10 s).
wait_screen() {
  local i
  for i in $(seq 1 100); do
    [ "$(screen_text)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "screen not restored"
}

# A fresh terminal for another start of the program (a tmux server of its
# own; the one before is ended).
runs=0
new_terminal() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  SOCK="tw$$-$runs"
  rm -f "$WORK/exit"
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

# Opens item n (from 1) of a title's pull-down.
item() {  # hotkey n text-of-its-screen
  keys "$1"
  sleep 0.3
  local i
  for i in $(seq 2 "$2"); do keys Down; sleep 0.05; done
  keys Enter
  wait_for "$3"
}

# Ends a screen with Esc and waits for it to go.
leave() {  # text-of-its-screen
  sleep 0.2
  keys Escape
  wait_gone "$1"
  sleep 0.2
}

# Exit, Save and Exit: prints the exit line ("EXIT=0").
save_and_exit() {
  keys M-e
  sleep 0.3
  keys Down
  sleep 0.2
  keys Enter
  wait_exit
}
