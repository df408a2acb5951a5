#!/usr/bin/env bash
# The photo program's start and its name prompt: "-16COL" is refused with
# its message, "-H800" opens an 800 x 600 window, a picture that is not
# there is told and the name asked again, a blank answer ends the program,
# a name finds its picture in any case and in a sub-folder, and without any
# display the program says so in one line and ends with a failure.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/xlib.sh"

photo_board Photos/Pic.gif

# No display at all: one line, a failure code, nothing else on the terminal.
out=$(cd "$BOARD/ZQDRAW" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$BIN/zqphoto" 2>&1 </dev/null) && code=0 || code=$?
[ "$code" = 2 ] || fail "without a display zqphoto ended with $code"
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "without a display zqphoto said more than one line: $out"
case "$out" in *"no graphical display"*) ;; *) fail "without a display zqphoto said: $out" ;; esac

start_x

# 16 colours: refused, with the message and an empty line, after 3 s.
begin=$(date +%s%N)
start_zqphoto -h800 -16col
[ "$(wait_exit)" = "EXIT=0" ] || fail "-16COL did not end with 0"
took=$(( ($(date +%s%N) - begin) / 1000000 ))
[ "$took" -ge 3000 ] || fail "-16COL ended after $took ms"
screen_text | grep -qxF "Sorry... This program requires a 256 colour SVGA display." || fail "no 256-colour message"
new_terminal

# 800 x 600: the window, the dialogs in the larger screen's free space and
# the banner whole at the right end of the top row; Esc over the picture
# ends with nothing saved.
start_zqphoto -H800
find_window
eval "$(xdotool getwindowgeometry --shell "$ZQ_WIN")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "-H800 opened ${WIDTH}x${HEIGHT}"
# The name dialog: (147, 131) to (663, 221).
wait_pixels "near(px(100, 170), (0, 0, 0), 8)" "not near(px(200, 170), (0, 0, 0), 8)"
xtype 'photos\pic'
xkeys Return
xkeys n
wait_picture
# " Click LAST BUTTON when Done " from x 568: its last letters lie beyond
# the 640 x 400 backdrop.
wait_pixels "any(sum(px(x, y)) > 600 for x in range(760, 796) for y in range(2, 14))"
xkeys_last Escape
[ "$(wait_exit)" = "EXIT=0" ] || fail "Esc did not end with 0"
[ -z "$(ls "$BOARD/JPEG")" ] || fail "Esc saved something"
new_terminal

# A blank name ends the program with nothing saved.
start_zqphoto
find_window
wait_name_dialog
xtype "   "
xkeys_last Return
[ "$(wait_exit)" = "EXIT=0" ] || fail "a blank name did not end with 0"
new_terminal

# A missing picture: the note for about 2 s, then the name again.
start_zqphoto
find_window
wait_name_dialog
xtype "nosuch"
xkeys Return
# "Sorry NOSUCH.GIF not found!" in its window, the name dialog gone.
wait_pixels "near(px(100, 140), (0, 0, 0), 8)" "not near(px(210, 140), (0, 0, 0), 8)"
wait_name_dialog
xkeys_last Return
[ "$(wait_exit)" = "EXIT=0" ] || fail "a blank name after a missing picture did not end with 0"
[ -z "$(ls "$BOARD/JPEG")" ] || fail "something was saved"
new_terminal

# Any case, in a sub-folder; the JPEG is named after the picture alone.
start_zqphoto
open_picture 'photos\pic' n
drag 300 200 340 230
wait_crosshair 340 230
xdotool click 3
[ "$(wait_exit)" = "EXIT=0" ] || fail "the photo did not end with 0"
python3 "$XSHOT" jpeg "$BOARD/JPEG/PIC.JPG" "w == 41" "h == 31" || fail "no PIC.JPG of 41 x 31"
exit 0
