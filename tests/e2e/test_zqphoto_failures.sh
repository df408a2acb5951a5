#!/usr/bin/env bash
# What the photo program tells when its photo cannot be made: a JPEG folder
# that does not exist (the temporary GIF cannot be saved, MAKEJFIF is not
# run), and a MAKEJFIF that leaves no JPEG.  And while it waits for the
# operator, in a dialog or over the picture, it uses no noticeable CPU.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/xlib.sh"

start_x
photo_board PIC.GIF

# CPU ticks (1/100 s) the program used over two seconds of waiting.
photo_idle_ticks() {
  local pid
  pid=$(kivocfg_pid)   # the program in our own pane: other tests run zqphoto too
  [ -n "$pid" ] || fail "no zqphoto process"
  idle_ticks "$pid"
}

photo() {  # runs one photo of (100, 100)-(199, 149)
  start_zqphoto
  open_picture pic n
  drag 100 100 199 149
  wait_crosshair 199 149
  xdotool click 3
  [ "$(wait_exit)" = "EXIT=0" ] || fail "zqphoto did not end with 0"
}

# Idle in the name dialog and over the picture: well under a tenth of a core.
start_zqphoto
find_window
wait_name_dialog
t=$(photo_idle_ticks)
[ "$t" -le 20 ] || fail "waiting in the name dialog took $t ticks in 2 s"
xtype pic
xkeys Return
wait_grey_dialog
xkeys n
wait_picture
t=$(photo_idle_ticks)
[ "$t" -le 20 ] || fail "waiting over the picture took $t ticks in 2 s"
xkeys_last Escape
wait_exit >/dev/null
new_terminal

# No JPEG folder: said in a line naming the file, and no converter run.
rm -rf "$BOARD/JPEG"
photo
wait_for 'Could not save \KIVOZQ\JPEG\ZQPHOTO.GIF: there is no folder \KIVOZQ\JPEG\.'
wait_for "No photo was made."
screen_text | grep -qF "Saving as" && fail "it said it was saving"
new_terminal

# A converter that makes nothing: told, and the temporary GIF still goes.
mkdir -p "$BOARD/JPEG"
printf '#!/bin/sh\nexit 0\n' > "$BOARD/JPEG/MAKEJFIF"
chmod +x "$BOARD/JPEG/MAKEJFIF"
photo
wait_for "Saving as PIC.JPG, One Moment..."
wait_for 'No \KIVOZQ\JPEG\PIC.JPG was made: MAKEJFIF failed with exit code 0.'
[ -e "$BOARD/JPEG/ZQPHOTO.GIF" ] && fail "the temporary GIF was left behind"
exit 0
