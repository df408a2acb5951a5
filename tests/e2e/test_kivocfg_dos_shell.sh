#!/usr/bin/env bash
# The DOS shell of the Exit menu.  The editor hands the terminal to the
# command interpreter named by COMSPEC on the plain screen with its banner;
# the child gets the editor's PROMPT, the editor's folder and no descriptor
# of the editor's; the swap file exists only while the child runs; the
# editor's screen comes back as it was.  Then a real interactive shell
# takes typed commands and EXIT returns to the editor.
. "$(dirname "$0")/lib.sh"

LOGGER="$BIN/../tools/childlog"
LOG="$WORK/child.log"
mkdir -p "$WORK/bin" "$WORK/swap"
cp "$LOGGER" "$WORK/bin/shell"
PROMPT_VALUE='$_Type [EXIT] to return to KIVOCFG.$_$p$g'


start_term 80 50 "COMSPEC='$WORK/bin/shell' CHILDLOG='$LOG' CHILDLOG_WAIT_MS=2000 TMP='$WORK/swap' '$BIN/kivocfg'"
wait_choice Exit 1
before=$(screen_text)
keys Enter  # item 1 of the Exit pull-down, open at start
wait_for "DOS SHELL, Type <EXIT> to return."
[ "$(tmux -L "$SOCK" display -p -t t '#{alternate_on}')" = 0 ] || fail "the child is on the alternate screen"
screen_text | grep -qF "KIVOCFG 1.04" && fail "the editor's screen is still shown to the child"
files=$(ls -A "$WORK/swap")
[ "$(echo "$files" | grep -c .)" = 1 ] || fail "swap files while the child runs: [$files]"
[ "$(stat -c %a "$WORK/swap/$files")" = 600 ] || fail "swap file mode $(stat -c %a "$WORK/swap/$files")"
wait_screen "$before"
[ -z "$(ls -A "$WORK/swap")" ] || fail "swap file left: $(ls -A "$WORK/swap")"

check_runs "$LOG" "what the shell was started with" "len(runs) == 1" "runs[0]['arg'] == [work + '/bin/shell']" \
  "runs[0]['cwd'] == board" "'PROMPT=' + prompt in runs[0]['env']" "$NO_DESCRIPTORS"

# With expanded memory the image goes there: no swap file at all.
new_terminal
rm -f "$LOG"
start_term 80 50 "KIVO_EMS_KB=1024 COMSPEC='$WORK/bin/shell' CHILDLOG='$LOG' CHILDLOG_WAIT_MS=1000 TMP='$WORK/swap' '$BIN/kivocfg'"
wait_choice Exit 1
before=$(screen_text)
keys Enter
wait_for "DOS SHELL, Type <EXIT> to return."
wait_logged "$LOG"
[ -z "$(ls -A "$WORK/swap")" ] || fail "a swap file beside expanded memory: $(ls -A "$WORK/swap")"
wait_screen "$before"

# A real shell: typed commands reach it, EXIT comes back.
new_terminal
start_term 80 50 "COMSPEC=/bin/sh TMP='$WORK/swap' '$BIN/kivocfg'"
wait_choice Exit 1
before=$(screen_text)
keys Enter
wait_for "DOS SHELL, Type <EXIT> to return."
keys -l "echo \"\$PROMPT\" > '$WORK/prompt.txt'"
keys Enter
keys -l "exit"
keys Enter
wait_screen "$before"
[ "$(cat "$WORK/prompt.txt")" = "$PROMPT_VALUE" ] || fail "PROMPT in the shell: $(cat "$WORK/prompt.txt")"
[ -z "$(ls -A "$WORK/swap")" ] || fail "swap file left after the shell"
# The editor has its keys again: Save and Exit.
keys Down
wait_choice Exit 2
keys Enter
code=$(wait_exit)
[ "$code" = "EXIT=0" ] || fail "exit code $code"
terminal_restored "Save and Exit after the shell"
echo ok
