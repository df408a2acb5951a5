#!/usr/bin/env bash
# The photo road from the editor: Display, ZQPhoto starts the real zqphoto
# in the board's ZQDRAW folder, its window takes a photo of the picture
# named there, and afterwards the editor's screen comes back and its keys
# work.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/xlib.sh"

start_x
photo_board PIC.GIF
start_kivocfg 50
wait_for "DOS Shell"
before=$(screen_text)
pick M-d 4
keys Enter

open_picture pic n
drag 100 100 199 149
wait_crosshair 199 149
xdotool click 3
wait_until "no photo was made" test -e "$BOARD/JPEG/PIC.JPG"
python3 "$XSHOT" jpeg "$BOARD/JPEG/PIC.JPG" "w == 100" "h == 50" "near(region(2, 2, 6, 6), block(100, 100))" \
  || fail "the photo is not the rectangle"

# The editor again, as it was, and its menus still open.
wait_for "KIVOCFG 1.04"
wait_gone "Saving as"
[ -e "$BOARD/JPEG/ZQPHOTO.GIF" ] && fail "the temporary GIF was left behind"
keys M-s
wait_for "General Settings"
[ "$(save_and_exit)" = "EXIT=0" ] || fail "the editor did not end with 0"
exit 0
