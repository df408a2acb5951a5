#!/usr/bin/env bash
# The photo road in a real window: a picture named at the prompt, a
# rectangle dragged over it with the mouse and confirmed with the right
# button; the JPEG that MAKEJFIF makes of it is exactly the rectangle,
# corners included, without the crosshair or the banner, in colour or in
# grey.  A drag past 501 x 351 is held to it; Esc after the selection saves
# nothing; any other key saves.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/xlib.sh"

start_x
photo_board PIC.GIF
JPEG="$BOARD/JPEG/PIC.JPG"

# One run of zqphoto up to its end; the pane and the exit code stay.
run_photo() {  # name grey-key x1 y1 x2 y2 confirm...
  rm -f "$WORK/exit" "$JPEG"
  start_zqphoto
  open_picture "$1" "$2"
  drag "$3" "$4" "$5" "$6"
  # Where the band was held to its limit, the crosshair stays there.
  wait_crosshair "$(( $5 > $3 + 500 ? $3 + 500 : $5 ))" "$(( $6 > $4 + 350 ? $4 + 350 : $6 ))"
  shift 6
  "$@"
  [ "$(wait_exit)" = "EXIT=0" ] || fail "zqphoto did not end with 0"
}
no_temp_gif() { [ ! -e "$BOARD/JPEG/ZQPHOTO.GIF" ] || fail "the temporary GIF was left behind"; }

# The edges of the photo hold the picture's own colours: nothing that was
# drawn over it (crosshair, band, banner) went into the file.
edges_clean() {  # x1 y1 (the rectangle's top-left on the screen)
  printf "%s\n" "all(near(px(x, 0), block($1 + x, $2), 40) and near(px(x, h - 1), block($1 + x, $2 + h - 1), 40) for x in range(w))" \
       "all(near(px(0, y), block($1, $2 + y), 40) and near(px(w - 1, y), block($1 + w - 1, $2 + y), 40) for y in range(h))"
}

# A colour rectangle from (100, 100) to (199, 149).
run_photo pic n 100 100 199 149 xdotool click 3
screen_text | grep -qF "Saving as PIC.JPG, One Moment..." || fail "no Saving line"
python3 "$XSHOT" jpeg "$JPEG" "w == 100" "h == 50" "not grey" \
  "near(region(2, 2, 6, 6), block(100, 100))" "near(region(93, 43, 97, 47), block(199, 149))" \
  || fail "the colour photo is not the rectangle"
python3 "$XSHOT" jpeg "$JPEG" "$(edges_clean 100 100 | head -1)" "$(edges_clean 100 100 | tail -1)" \
  || fail "something drawn over the picture went into the photo"
no_temp_gif
new_terminal

# Drawn from bottom right to top left, in grey: one component, the grey of
# the picture's colours.
run_photo PIC.gif y 300 260 201 211 xdotool click 3
python3 "$XSHOT" jpeg "$JPEG" "w == 100" "h == 50" "grey" \
  "near(region(2, 2, 6, 6), gblock(201, 211), 12)" \
  || fail "the grey photo is not the rectangle in grey"
no_temp_gif
new_terminal

# A drag far past the limit is held to 501 x 351; a key confirms.
run_photo pic n 20 20 630 460 xkeys_last space
python3 "$XSHOT" jpeg "$JPEG" "w == 501" "h == 351" "near(region(2, 2, 6, 6), block(20, 20))" \
  || fail "the large drag was not held to 501 x 351"
new_terminal

# Esc after the selection: nothing saved, no Saving line.
run_photo pic n 100 100 199 149 xkeys_last Escape
[ ! -e "$JPEG" ] || fail "Esc saved a photo"
no_temp_gif
screen_text | grep -qF "Saving as" && fail "Esc still said it was saving"
new_terminal
exit 0
