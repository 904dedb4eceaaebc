#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on an X server of its own (Xvfb, on a display number it picks itself, so that
# tests side by side never clash) with Qt's xcb platform: the primary selection, the key
# bindings and the theme of an X11 desktop, which Qt's offscreen platform has none of.
# usage: on_x_server.sh COMMAND [ARGUMENT...]
set -uo pipefail
exec {numbers}<> <(:)
Xvfb -displayfd "$numbers" -screen 0 1280x1024x24 -nolisten tcp -noreset \
    >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
if ! read -r -t 30 -u "$numbers" display; then
    echo "on_x_server: Xvfb did not start"
    exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
