#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build and the tests need,
# but only those that are missing.
set -eu
need_build=(cmake g++ make pkg-config libgtest-dev libgmock-dev libgif-dev libjpeg62-turbo-dev libsdl2-dev)
need_test=(tmux xvfb xdotool xterm lrzsz libjpeg-turbo-progs libvterm-dev)
want=("${need_build[@]}")
if [ "${1:-}" = test ]; then want+=("${need_test[@]}"); fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq "${missing[@]}"
