#!/usr/bin/env bash
# The menu bar in a real terminal: Alt+letter opens a title's pull-down,
# the arrow keys move between pull-downs with wrap-around, Esc leaves the
# open pull-down as it is.
. "$(dirname "$0")/lib.sh"

start_kivocfg 50
wait_for "DOS Shell"

# One item of each pull-down, opened by its hot key.
for pair in "M-s:General Settings" "M-u:Access Profiles" "M-m:Message Areas" "M-f:Archivers" \
            "M-d:ZQPhoto" "M-l:Choose Language" "M-n:Switch Node" "M-e:Save and Exit"; do
  keys "${pair%%:*}"
  wait_for "${pair#*:}"
done

# Left on Exit opens Nodes; Right on Nodes opens Exit again.
keys Left
wait_for "Switch Node"
screen_text | grep -qF "DOS Shell" && fail "Exit still open after Left"
keys Right
wait_for "DOS Shell"

# Right walks through every title in order.
for item in "General Settings" "User List" "Message Areas" "File Areas" "Bulletins" "Edit Languages" "Switch Node" "DOS Shell"; do
  keys Right
  wait_for "$item"
done

# Esc does not close the open pull-down (the editor leaves only by Exit).
esc_unseen
screen_text | grep -qF "DOS Shell" || fail "Esc changed the open pull-down"

# The selected item's help text is on the help row.
keys Down
wait_choice Exit 2
screen_row 50 | grep -qF "Write the system and node records" || fail "help of Save and Exit"

# The mouse, as the terminal reports it (SGR encoding, 1-based cells): a
# press and release on a title opens its pull-down, a click on an item
# runs it.
click() {  # col row
  keys -l $'\e[<0;'"$1;$2"'M'
  keys -l $'\e[<0;'"$1;$2"'m'
}
click 61 1
wait_for "Switch Node"
click 13 1
wait_for "General Settings"
click 3 1
wait_for "DOS Shell"
click 5 4   # Save and Exit
code=$(wait_exit)
[ "$code" = "EXIT=0" ] || fail "click on Save and Exit: $code"
screen_text | grep -qF " Thank-You for using KIVOCFG!" || fail "thank-you after the click"
echo ok
