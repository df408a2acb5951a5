#!/usr/bin/env bash
# Lays out a demo board for `make run`: a KIVOZQ folder with the editor's
# screen files, a ZQDRAW folder and a data folder that the editor fills.
# The screens are refreshed on every run; the board's data is never touched.
set -eu
build=${1:-build}
demo=${2:-demo}
mkdir -p "$demo/KIVOZQ/CFGRES" "$demo/KIVOZQ/ZQDRAW" "$demo/KIVOZQ/KIVODATA" "$demo/KIVOZQ/JPEG"
cp -f "$build"/data/CFGRES/*.CRS "$demo/KIVOZQ/CFGRES/"
