#!/usr/bin/env bash
# Choosing the language in a real terminal: a second language named on the
# languages screen is offered by the chooser, and the status line follows
# the row the chooser closes on, by Esc or by its button.
. "$(dirname "$0")/lib.sh"

# 50 rows: on 25 the mouse pointer starts on the status line.
start_kivocfg 50
wait_for "Current Language is English"

# The second language's name and folder.
item M-l 1 "Folder of its menus"
keys Tab Tab
keys -l "Deutsch"
keys Tab
keys -l 'C:\KIVOZQ\DEUTSCH\'
leave "Folder of its menus"
screen_text | grep -qF "Current Language is English" || fail "a rename reached the status line"

# The chooser: row 2, then Esc.
item M-l 2 "Choose the Language"
screen_text | grep -qF "Deutsch" || fail "the chooser does not offer Deutsch"
keys Down
wait_bar "Deutsch"
keys Escape
wait_gone "Choose the Language"
wait_for "Current Language is Deutsch"

# Row 1 by the Choose button.
item M-l 2 "Choose the Language"
keys Tab
wait_button Choose
keys Enter
wait_gone "Choose the Language"
wait_for "Current Language is English"

# An empty row leaves no language.
item M-l 2 "Choose the Language"
keys Down Down Down
wait_bar_row 4
keys Escape
wait_gone "Choose the Language"
wait_gone "Current Language is English"
screen_text | grep -qF "Current Language is" || fail "status line gone"

code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
echo ok
