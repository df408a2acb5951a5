# Helpers for the end-to-end tests of the photo program: an X server of the
# test's own (Xvfb), the program's window found and driven with xdotool,
# and its pixels read back (tools/xgrab) to wait for what it shows.
# Source after lib.sh.

XGRAB="$BIN/../tools/xgrab"
XSHOT="$(dirname "${BASH_SOURCE[0]}")/xshot.py"

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (make test installs it)" >&2; exit 1; }
done

# Starts Xvfb on a display number it picks itself and exports DISPLAY.
start_x() {
  local fifo="$WORK/xdisplay"
  # -noreset: the server would start over each time its last client left
  # (every xdotool call is one), refusing connections meanwhile.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  eventually test -s "$fifo" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -1 "$fifo")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

stop_x() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait "${XVFB_PID:-}" 2>/dev/null || true
  XVFB_PID=
}

# Every exit of the test takes the X server down too.
trap 'stop_x; cleanup' EXIT

# zqphoto in a terminal, in the board's ZQDRAW folder.
start_zqphoto() {  # [args]
  start_term_in "$BOARD/ZQDRAW" 100 30 "'$BIN/zqphoto'" "$@"
}

# The program's window: its id in ZQ_WIN once it is shown (up to ~30 s: a
# sanitizer build on a loaded machine starts slowly).
photo_window() { ZQ_WIN=$(xdotool search --onlyvisible --name '^ZQphoto$' 2>/dev/null | head -1 || true); [ -n "$ZQ_WIN" ]; }
find_window() {
  ZQ_WIN=
  wait_until "the ZQphoto window never appeared" photo_window
}

# Waits until the window's pixels meet every condition (python expressions
# over px(x, y) -> (r, g, b), near(a, b, tol) and the size w, h).
wait_pixels() {
  local end=$((SECONDS + WAIT_SECONDS)) code
  while :; do
    code=0
    WAIT_SECONDS=$WAIT_SECONDS python3 "$XSHOT" wait "$XGRAB" "$ZQ_WIN" "$@" 2>"$WORK/xshot.err" || code=$?
    [ "$code" = 0 ] && return 0
    # The window found was made again (SDL may do so as it first takes the
    # window's surface to draw on): on with the one shown now.
    [ "$code" = 3 ] && [ "$SECONDS" -lt "$end" ] || break
    find_window
  done
  cat "$WORK/xshot.err" >&2
  # What the window showed instead, kept for whoever looks into it.
  local shot="${TMPDIR:-/tmp}/tallowick-$(basename "$0" .sh)-$$.ppm"
  "$XGRAB" "$ZQ_WIN" > "$shot" 2>/dev/null || true
  echo "--- the photo program's windows now: $(xdotool search --name '^ZQphoto$' 2>/dev/null | tr '\n' ' ')(waited on $ZQ_WIN)" >&2
  fail "the window never showed: $* (it showed $shot)"
}

# Keys as a keyboard gives them (XTEST), to the window with the input focus.
xkeys() { xdotool windowfocus --sync "$ZQ_WIN" key --delay 30 "$@"; }
# A key that may end the program: its window can be gone before the key is
# let go, which xdotool reports; what the key did is checked afterwards.
xkeys_last() { xdotool windowfocus --sync "$ZQ_WIN" key "$@" 2>/dev/null || true; }
xtype() { xdotool windowfocus --sync "$ZQ_WIN" type --delay 30 "$1"; }
xmove() { xdotool mousemove --window "$ZQ_WIN" "$1" "$2"; }

# A board for the photo program: its fonts and icon file in ZQDRAW, the
# JPEG folder, and the block picture (tests/e2e/xshot.py) under a name.
photo_board() {  # picture-path-below-ZQDRAW [width height]
  mkdir -p "$BOARD/ZQDRAW" "$BOARD/JPEG"
  cp "$DATA"/ZQDRAW/*.BIT "$DATA"/ZQDRAW/ZQWIN.ICO "$BOARD/ZQDRAW/"
  mkdir -p "$(dirname "$BOARD/ZQDRAW/$1")"
  python3 "$XSHOT" gif "$BOARD/ZQDRAW/$1" "${2:-640}" "${3:-400}"
}

# The name dialog, then the grey question, are shown.
# The screen's ground is palette entry 0, nearly black.
wait_name_dialog() { wait_pixels "not near(px(70, 140), (0, 0, 0), 8)" "not near(px(560, 140), (0, 0, 0), 8)"; }
wait_grey_dialog() { wait_pixels "near(px(100, 140), (0, 0, 0), 8)" "not near(px(160, 140), (0, 0, 0), 8)"; }
# PICTURE is the colour function of what is shown: block, or gblock once
# the palette was turned grey.
PICTURE=block
# The picture is shown.
wait_picture() { wait_pixels "near(px(320, 300), $PICTURE(320, 300), 8)" "near(px(600, 300), $PICTURE(600, 300), 8)"; }
# The crosshair is at (x, y).  An arm is seen on either side, since where
# one lies on a drawn rectangle the two XOR drawings cancel.
wait_crosshair() {  # x y
  local p=$PICTURE
  wait_pixels "not near(px($1 - 8, $2), $p($1 - 8, $2), 8) or not near(px($1 + 8, $2), $p($1 + 8, $2), 8)" \
              "not near(px($1, $2 - 8), $p($1, $2 - 8), 8) or not near(px($1, $2 + 8), $p($1, $2 + 8), 8)"
}
# Names the picture, answers the grey question and waits for the picture.
open_picture() {  # name grey-key
  find_window
  wait_name_dialog
  xtype "$1"
  xkeys Return
  wait_grey_dialog
  xkeys "$2"
  case "$2" in y | Y) PICTURE=gblock ;; *) PICTURE=block ;; esac
  wait_picture
}
# A drag with the left button from one point to another, each step seen.
drag() {  # x1 y1 x2 y2
  xmove "$1" "$2"
  wait_crosshair "$1" "$2"
  xdotool mousedown 1
  # The crosshair makes way for the band.
  wait_pixels "near(px($1 - 8, $2), $PICTURE($1 - 8, $2), 8)"
  xmove "$3" "$4"
  wait_pixels "not near(px(($1 + $3) // 2, $2), $PICTURE(($1 + $3) // 2, $2), 8)"
  xdotool mouseup 1
}
