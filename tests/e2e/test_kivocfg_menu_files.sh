#!/usr/bin/env bash
# Menu files in a real terminal: a new menu file named from the Display
# menu is made with its one item (key Q, back to the main menu), an item
# added through the command list and its screen reaches the file at once,
# at its fields' offsets, the file is offered the next time, and leaving
# the editor changes nothing more.
. "$(dirname "$0")/lib.sh"

menu="$BOARD/ENGLISH/MENUS/LOGON.MNU"
R=163

start_kivocfg 25 -25
wait_for "KIVOCFG 1.04"

# A new board: no menu file yet, and a new one named.
item M-d 1 "Menus of the current language"
keys n
wait_for "New Menu File"
keys -l logon
keys Enter
wait_button Open
keys Enter
wait_for "[LOGON.MNU]"
wait_for "Goto To Main Menu"
[ "$(stat -c %s "$menu")" = $R ] || fail "LOGON.MNU not made with its one item"
[ "$(byte_at "$menu" 0)" = 81 ] || fail "the first item's key is not Q"
[ "$(int16_at "$menu" 1)" = 2 ] || fail "the first item's command is not 2"
cp "$menu" "$WORK/first"

# Ins: the command list; Display ASCII File is command 27.
keys IC
wait_for "The command of the new item:"
for i in $(seq 2 27); do keys Down; done
wait_bar "Display ASCII File"
keys Tab
wait_button Insert
keys Enter
wait_for "File to show"
keys -l d
keys Tab
keys BSpace
keys -l 10
keys Tab Tab Tab Tab
keys -l 'WELCOME.ASC'
leave "File to show"
wait_for "Display ASCII File"
screen_text | grep -q "D │ Display ASCII File .*│  10" || fail "the new row without its key or access"

# Written at once: the new item first, the old one moved on whole.
[ "$(stat -c %s "$menu")" = $((2 * R)) ] || fail "size $(stat -c %s "$menu")"
[ "$(byte_at "$menu" 0)" = 68 ] || fail "key"
[ "$(int16_at "$menu" 1)" = 27 ] || fail "command"
[ "$(int16_at "$menu" 3)" = 10 ] || fail "access"
[ "$(pstring_at "$menu" 61)" = "WELCOME.ASC" ] || fail "the file to show"
head -c $R "$menu" > "$WORK/new"
zero_except "$WORK/new" "the new item holds more than its fields" 0:5 61:43
tail -c $R "$menu" | cmp -s - "$WORK/first" || fail "the first item changed"
cp "$menu" "$WORK/before-exit"
leave "Items of the menu file"

# Offered the next time; O opens it.
item M-d 1 "Menus of the current language"
wait_for "LOGON.MNU"
keys o
wait_for "[LOGON.MNU]"
wait_for "Display ASCII File"
leave "Items of the menu file"

code=$(save_and_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
cmp -s "$menu" "$WORK/before-exit" || fail "LOGON.MNU changed at exit"
echo ok
