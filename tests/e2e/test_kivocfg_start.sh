#!/usr/bin/env bash
# First start in an empty folder: the data folder and both record files are
# made from the defaults, and the desktop is drawn where it belongs.
. "$(dirname "$0")/lib.sh"

start_kivocfg 50
wait_for "KIVOCFG 1.04"
[ "$(screen_row 20 | sed 's/^ *//;s/ *$//')" = "KIVOCFG 1.04" ] || fail "title not on row 20"
screen_row 24 | grep -qF "Editing Node #1" || fail "node status line"
screen_row 26 | grep -qF "Current Language is English" || fail "language status line"
screen_row 1 | grep -qF "Exit  System  User  Messages  Files  Display  Languages  Nodes" || fail "menu bar"
screen_text | grep -qF "╔" || fail "frames drawn as Unicode box glyphs"
screen_text | grep -qF "DOS Shell" || fail "Exit pull-down open"
screen_row 50 | grep -qF "HELP:" || fail "help row"

sys="$BOARD/KIVODATA/KIVOCFG.DAT"
node="$BOARD/KIVODATA/NODE1.DAT"
[ "$(stat -c %s "$sys")" = 1554 ] || fail "KIVOCFG.DAT size"
[ "$(stat -c %s "$node")" = 478 ] || fail "NODE1.DAT size"
[ "$(pstring_at "$sys" 0)" = "Generic SysOp" ] || fail "SYSOP_NAME default"
[ "$(pstring_at "$sys" 1212)" = 'C:\KIVOZQ\MAIL\' ] || fail "HUDSONDIR default: $(pstring_at "$sys" 1212)"
[ "$(pstring_at "$node" 8)" = "AT &C1 S0=0 X4 H0 M0 E1 Q0 V1|" ] || fail "MODEM_INIT_1 default"

# Alt+S opens the System pull-down under its title.
keys M-s
wait_for "General Settings"
screen_text | grep -qF "DOS Shell" && fail "Exit pull-down still shown"

# Idle at the desktop the editor sleeps: well under a tenth of a core.
pid=$(kivocfg_pid)
[ -n "$pid" ] || fail "no kivocfg process"
ticks=$(idle_ticks "$pid")
[ "$ticks" -lt 20 ] || fail "idle editor used $ticks clock ticks in 2 s"
echo "ok"
