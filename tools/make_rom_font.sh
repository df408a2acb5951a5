#!/usr/bin/env bash
# Regenerates platform/gx_rom_font.cpp from the VGA console fonts of
# Debian's console-setup-linux package, with the licence notes of its doc
# package keyboard-configuration (fetched with apt-get download, not
# installed).  Run from the source tree with a build in ./build.
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download console-setup-linux keyboard-configuration >/dev/null && for d in *.deb; do dpkg-deb -x "$d" x; done)
version=$(dpkg-deb -f "$work"/console-setup-linux_*.deb Version)
for n in 8 14 16; do
  zcat "$work/x/usr/share/consolefonts/Uni2-VGA$n.psf.gz" >"$work/Uni2-VGA$n.psf"
done
cmake --build build --target make_rom_font >/dev/null
note="Source: Debian package console-setup-linux $version.  Its copyright file says
\"All console fonts are public domain by nature\"; the VGA fonts come from
u_vga16.bdf, whose notice (from the package's copyright.fonts) follows.

$(zcat "$work"/x/usr/share/doc/keyboard-configuration/copyright.fonts.gz 2>/dev/null | sed -n '/^== u_vga16.bdf/,/^== 7x14B/p' | sed '1d;$d' | sed '/./,$!d' || true)"
build/tools/make_rom_font "$work/Uni2-VGA8.psf" "$work/Uni2-VGA14.psf" "$work/Uni2-VGA16.psf" "$note" >platform/gx_rom_font.cpp
echo "platform/gx_rom_font.cpp written"
