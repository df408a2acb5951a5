#!/usr/bin/env bash
# A program that ends on SIGTERM, SIGHUP, SIGINT or SIGQUIT still erases
# its swap files: the signal becomes Halt(255) at the next wait, and the
# exit chain closes every swap store.  Run once with the file in the program's folder
# and once in a TMP folder.
set -u
bin="${TALLOWICK_BIN:?run through ctest}/../tools/swapprobe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/board/KIVOZQ" "$work/tmp"
fail=0

run() {  # signal, TMP value ("" for none)
  local sig=$1 tmp=$2 out="$work/out" file pid code
  (
    cd "$work/board/KIVOZQ" || exit 99
    unset KIVO_DRIVE KIVO_DRIVE_C
    if [ -n "$tmp" ]; then export TMP="$tmp"; else unset TMP; fi
    exec "$bin" >"$out" 2>"$work/err"
  ) &
  pid=$!
  # Up to 30 s: a sanitizer build on a loaded machine starts slowly.
  local end=$((SECONDS + 30))
  until [ -s "$out" ] || [ "$SECONDS" -ge "$end" ]; do
    sleep 0.01
  done
  file=$(head -n 1 "$out")
  if [ -z "$file" ] || [ ! -f "$file" ]; then
    echo "FAIL ($sig, TMP=$tmp): no swap file reported: $(cat "$work/err")"
    kill -KILL "$pid" 2>/dev/null
    fail=1
    return
  fi
  if [ "$(stat -c %s "$file")" != 40000 ]; then
    echo "FAIL ($sig, TMP=$tmp): swap file has $(stat -c %s "$file") bytes"
    fail=1
  fi
  kill "-$sig" "$pid"
  wait "$pid"
  code=$?
  if [ "$code" != 255 ]; then
    echo "FAIL ($sig, TMP=$tmp): exit code $code, not 255"
    fail=1
  fi
  if [ -e "$file" ]; then
    echo "FAIL ($sig, TMP=$tmp): $file is still there"
    fail=1
  fi
  rm -f "$out"
}

for sig in TERM HUP INT QUIT; do
  run "$sig" ""
  run "$sig" "$work/tmp"
done
left=$(find "$work/board" "$work/tmp" -name '~*' | wc -l)
if [ "$left" != 0 ]; then
  echo "FAIL: $left swap files left behind"
  fail=1
fi
[ "$fail" = 0 ] && echo "ok: swap files erased on TERM, HUP, INT and QUIT"
exit "$fail"
