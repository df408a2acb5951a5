#!/usr/bin/env bash
# Runs every test program of a build once whole, all its tests in one
# process in a shuffled order, several programs at a time: ctest gives each
# test a process of its own, so only this finds a test that leans on what
# another test left behind.  Each program's seed is printed, to make its
# order again; a failing program's output follows the summary.
#
#   tools/run_tests_whole.sh BUILD-FOLDER [JOBS]
set -u
build=${1:?usage: $0 BUILD-FOLDER [JOBS]}
jobs=${2:-4}
build=$(cd "$build" && pwd)
logs=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-whole-XXXXXX")
trap 'rm -rf "$logs"' EXIT

programs=()
for p in "$build"/bin/test_*; do
  [ -x "$p" ] && programs+=("$p")
done
[ "${#programs[@]}" -gt 0 ] || { echo "no test programs in $build/bin" >&2; exit 1; }

# A seed of its own for each program (1 to 99999, as gtest takes them).
for p in "${programs[@]}"; do
  echo $((RANDOM * 3 % 99999 + 1)) >"$logs/$(basename "$p").seed"
done

# One program: in the folder ctest runs the tests in, its output to a log,
# its exit code after it.
run_one() {  # program logs build
  local name start=$SECONDS
  name=$(basename "$1")
  (cd "$3/tests" && "$1" --gtest_shuffle --gtest_random_seed="$(cat "$2/$name.seed")" --gtest_brief=1 \
    >"$2/$name.log" 2>&1)
  echo $? >"$2/$name.code"
  echo $((SECONDS - start)) >"$2/$name.seconds"
}
export -f run_one
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2" "$3"' _ {} "$logs" "$build"

failed=0
for p in "${programs[@]}"; do
  name=$(basename "$p")
  code=$(cat "$logs/$name.code" 2>/dev/null || echo "?")
  seed=$(cat "$logs/$name.seed")
  took=$(cat "$logs/$name.seconds" 2>/dev/null || echo "?")
  if [ "$code" = 0 ]; then
    printf '%-16s passed whole in %s s (--gtest_random_seed=%s)\n' "$name" "$took" "$seed"
  else
    printf '%-16s FAILED whole, exit code %s, in %s s (again: cd %s/tests && %s --gtest_shuffle --gtest_random_seed=%s)\n' \
      "$name" "$code" "$took" "$build" "$p" "$seed"
    failed=1
  fi
done
for p in "${programs[@]}"; do
  name=$(basename "$p")
  [ "$(cat "$logs/$name.code" 2>/dev/null)" = 0 ] && continue
  echo "--- $name ---"
  tail -n 60 "$logs/$name.log"
done
exit "$failed"
