#!/usr/bin/env bash
# Lays out a demo board for `make run`: a KIVOZQ folder with the editor's
# screen files, a ZQDRAW folder with the photo program's fonts and icon
# file and a sample picture, a JPEG folder for the photos, and a data folder
# that the editor fills.
# The Display menu starts its programs in ZQDRAW; "ZQPHOTO.EXE" is not
# found there, so it is taken from the folder kivocfg was built in (put a
# program named ZQDRAW or ZQDRAW.EXE into ZQDRAW to have a drawing program).
# The screens, fonts and icons are refreshed on every run; the board's data
# and anything else put into ZQDRAW are never touched.
set -eu
build=${1:-build}
demo=${2:-demo}
mkdir -p "$demo/KIVOZQ/CFGRES" "$demo/KIVOZQ/ZQDRAW" "$demo/KIVOZQ/KIVODATA" "$demo/KIVOZQ/JPEG"
cp -f "$build"/data/CFGRES/*.CRS "$demo/KIVOZQ/CFGRES/"
cp -f "$build"/data/ZQDRAW/*.BIT "$build"/data/ZQDRAW/ZQWIN.ICO "$build"/data/ZQDRAW/SAMPLE.GIF "$demo/KIVOZQ/ZQDRAW/"
