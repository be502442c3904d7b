#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Safe to repeat: it asks apt-get only for what is missing.
set -eu
need=(cmake make g++ clang libclang-rt-14-dev qt6-base-dev qt6-base-dev-tools qt6-svg-dev
      libgtest-dev libgmock-dev pkg-config poppler-utils fonts-dejavu-core
      desktop-file-utils libxcb1-dev libsystemd-dev
      dpkg-dev appstream man-db
      libreadline-dev) # libreadline-dev: velinto-chat's line editing
# The desktop tests: a private X display, a window manager, a notification area, input and
# the clipboard driven from the shell.
need+=(xvfb xauth openbox trayer xdotool xclip)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
