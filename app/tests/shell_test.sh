#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the program's main down each path and checks what the user sees and the exit status.
# usage: shell_test.sh PROBE VELANTRIX
set -uo pipefail
probe="$1"
velantrix="$2"
failures=0

# expect NAME STATUS EXPECTED_OUTPUT COMMAND...  (output is stdout and stderr)
expect() {
    local name="$1" status="$2" expected="$3"
    shift 3
    local output code
    output="$(timeout 30 "$@" 2>&1)"
    code=$?
    output="$(grep -v -e 'propagateSizeHints' <<<"$output")"
    if [[ "$code" != "$status" || "$output" != "$expected" ]]; then
        echo "FAIL $name: status $code (want $status), output:"
        printf '%s\n' "$output" | sed 's/^/    /'
        echo "  wanted:"
        printf '%s\n' "$expected" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

offscreen=(env QT_QPA_PLATFORM=offscreen)
expect "window closes: status 0, nothing shown" 0 "" \
    "${offscreen[@]}" VELANTRIX_PROBE=close "$probe"
expect "form fails: its message once, status 1" 1 "box: the form could not be built" \
    "${offscreen[@]}" VELANTRIX_PROBE=create_fails "$probe"
expect "foreign error: an empty message, status 1" 1 "box: " \
    "${offscreen[@]}" VELANTRIX_PROBE=foreign "$probe"
expect "handler errors are reported and the loop goes on" 0 $'box: a handler failed\nbox: ' \
    "${offscreen[@]}" VELANTRIX_PROBE=handlers_fail "$probe"
expect "a control's own handler out of memory: told in plain words, the loop goes on" 0 \
    $'box: Not enough memory to finish this. Close other programs, then try again.\nbox: a handler failed' \
    "${offscreen[@]}" VELANTRIX_PROBE=event_fails "$probe"

no_display="velantrix: cannot open a display; start it on a graphical desktop"
expect "no display: one line, status 1" 1 "$no_display" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velantrix"
expect "unreachable display: one line, status 1" 1 "$no_display" \
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:1999 "$velantrix"
expect "a platform plug-in that is not there: its name, status 1" 1 \
    'velantrix: cannot load the platform plug-in "bogus": it is not installed' \
    env QT_QPA_PLATFORM=bogus "$velantrix"
expect "toolkit options on the command line are not obeyed" 1 "$no_display" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velantrix" -platform offscreen

echo "$failures failed"
((failures == 0))
