#!/usr/bin/env bash
# Times MAKEJFIF against libjpeg-turbo's cjpeg converting the same large GIF
# and prints the ratio.  cjpeg gets the very tables MAKEJFIF writes (Annex K
# times 70 / 50, as a -qtables file), baseline, the accurate integer DCT and
# 2 x 2 luminance sampling, so that both do the same work: their JPEG data
# come out byte for byte the same.
#   bench/converters.sh [BUILD_DIR [WIDTH HEIGHT]]     (default build, 4000 3000)
set -eu
build=${1:-build}
width=${2:-4000}
height=${3:-3000}
bin=$build/bin
for tool in makejfif make_bench_gif convert_file; do
  [ -x "$bin/$tool" ] || { echo "missing $bin/$tool: build first (cmake --build $build)" >&2; exit 1; }
done
command -v cjpeg >/dev/null || { echo "cjpeg is missing (Debian package libjpeg-turbo-progs)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin/make_bench_gif" "$tmp/plain.gif" "$width" "$height"
"$bin/make_bench_gif" "$tmp/inter.gif" "$width" "$height" interlaced
"$bin/make_bench_gif" --qtables 70 >"$tmp/q70.txt"
cjpeg_same="cjpeg -qtables $tmp/q70.txt -baseline -dct int -sample 2x2,1x1,1x1"

names=()
commands=()
add() { names+=("$1"); commands+=("$2"); }
add "makejfif (program, with its 30 ms tone)" "$bin/makejfif $tmp/plain.gif $tmp/m.jpg"
add "conversion alone (the kit)"              "$bin/convert_file $tmp/plain.gif $tmp/k.jpg"
add "cjpeg, same tables"                      "$cjpeg_same -outfile $tmp/c.jpg $tmp/plain.gif"
add "cjpeg -quality 70 -baseline"             "cjpeg -quality 70 -baseline -outfile $tmp/q.jpg $tmp/plain.gif"
add "makejfif, interlaced GIF"                "$bin/makejfif $tmp/inter.gif $tmp/mi.jpg"
add "cjpeg, same tables, interlaced GIF"      "$cjpeg_same -outfile $tmp/ci.jpg $tmp/inter.gif"

means=()
if command -v hyperfine >/dev/null; then
  # makejfif's success is exit code 1, hence -i.
  hyperfine -N -i --style none --warmup 3 --runs 20 --export-json "$tmp/times.json" "${commands[@]}" >/dev/null 2>&1
  while read -r m; do means+=("$m"); done < <(grep -o '"mean": *[0-9.e+-]*' "$tmp/times.json" | sed 's/.*: *//')
else
  for c in "${commands[@]}"; do
    best=
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      t0=$(date +%s%N); $c >/dev/null 2>&1 || true; t1=$(date +%s%N)
      t=$(( t1 - t0 ))
      if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    means+=("$(awk -v n="$best" 'BEGIN { printf "%.6f", n / 1e9 }')")
  done
fi

echo "Converting a ${width} x ${height} GIF ($(stat -c %s "$tmp/plain.gif") bytes), $(nproc) CPUs:"
for i in "${!names[@]}"; do
  awk -v n="${names[$i]}" -v t="${means[$i]}" 'BEGIN { printf "  %-42s %8.1f ms\n", n, t * 1000 }'
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "Ratio to cjpeg with the same tables:"
echo "  makejfif            $(ratio "${means[0]}" "${means[2]}")"
echo "  conversion alone    $(ratio "${means[1]}" "${means[2]}")"
echo "  makejfif interlaced $(ratio "${means[4]}" "${means[5]}")"
if cmp -s <(tail -c +21 "$tmp/m.jpg") <(tail -c +21 "$tmp/c.jpg"); then
  echo "Past the JFIF header the two JPEG files are the same bytes."
else
  echo "Note: the JPEG data of makejfif and cjpeg differ."
fi
