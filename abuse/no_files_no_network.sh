#!/usr/bin/env bash
# A whole session of use of the built program, on an X server of its own and under strace:
# typing, Encrypt, Decode, a failing command, Help and About with their boxes, then closing the
# window. The program must create or write no file (the font cache aside) and open no socket
# but its connection to that X server.
# usage: no_files_no_network.sh VELANTRIX CLOSE_WINDOW   (KEEP_TRACE=FILE keeps the strace log)
set -euo pipefail
velantrix="$1"
close_window="$2"
work="$(mktemp -d)"
xvfb=""
app=""
# Every step may find its process gone already; none may stop the others, or a stray server
# would hold the test runner's output open.
cleanup() {
    [[ -z "$app" ]] || kill "$app" 2>/dev/null || true
    [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    [[ -z "${KEEP_TRACE:-}" ]] || cp "$work/trace" "$KEEP_TRACE" || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# wait_for SECONDS COMMAND...: polls the condition until it holds or the time is up.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

strace -qq -o /dev/null true 2>/dev/null || fail "strace cannot trace processes here (ptrace denied?)"

# Xvfb chooses a free display itself and reports its number once it accepts clients. Without
# -noreset it starts afresh each time its last client leaves, and the polls below are clients:
# the program's connection, made meanwhile, would be reset.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_for 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(head -n 1 "$work/display")"

# A clean environment: a fresh home, no session bus, no runtime directory. LeakSanitizer, in
# a sanitized build, cannot stop the threads of a process that strace already traces.
mkdir "$work/home"
env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home" DISPLAY="$display" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    strace -f -qq -o "$work/trace" -e trace=%file,%network -- "$velantrix" >"$work/out" 2>&1 &
app=$!

x() { DISPLAY="$display" timeout 30 xdotool "$@"; }
windows() { DISPLAY="$display" xdotool search --onlyvisible --name '^Velantrix$' 2>/dev/null; }
count_is() { [[ "$(windows | wc -l)" == "$1" ]]; }

wait_for 60 count_is 1 || fail "the window did not show: $(cat "$work/out")"
window="$(windows)"

# close_box: the one box open beside the window takes Enter, and is gone.
close_box() {
    wait_for 30 count_is 2 || fail "no box opened after $1"
    local box
    box="$(windows | grep -v -x "$window")"
    x windowfocus --sync "$box"
    x key Return
    wait_for 30 count_is 1 || fail "the box of $1 did not close"
    x windowfocus --sync "$window"
}

x windowfocus --sync "$window"
x key --delay 20 Tab Tab  # from Encrypt through Decode to the upper pane
x type --delay 20 "Hello, world"
x key --delay 20 alt+e alt+d
x key alt+h
close_box Help
x key Tab  # from the upper pane to the key field
x type "x"
x key alt+e
close_box "Encrypt with a bad key"
x key alt+a
close_box About
DISPLAY="$display" "$close_window" "$window" || fail "could not ask the window to close"
status=0
wait "$app" || status=$?
app=""
((status == 0)) || fail "exit status $status: $(cat "$work/out")"

# What may be written, and why:
#   $HOME/.cache/fontconfig/  fontconfig's cache of the fonts it scanned: the toolkit's font
#                             cache, rebuilt when missing.
#   /dev/...                  device nodes (/dev/null and the like): no file is made.
# Without XDG_RUNTIME_DIR no stand-in runtime directory is made, and without a session bus none
# is started: the program starts no process at all.
allowed() {
    case "$1" in
        "$work/home/.cache/fontconfig" | "$work/home/.cache/fontconfig/"*) return 0 ;;
        "$work/home/.cache" | "$work/home") return 0 ;;  # the directories above the cache
        /dev/shm/*) return 1 ;;
        /dev/*) return 0 ;;
    esac
    return 1
}

problems=0
report() {
    echo "not allowed: $1"
    problems=$((problems + 1))
}

started=0
while IFS= read -r line; do
    call="${line#* }"
    name="${call%%(*}"
    path=""
    [[ "$call" =~ \"([^\"]*)\" ]] && path="${BASH_REMATCH[1]}"
    case "$name" in
        execve | execveat)
            # The program itself, and nothing it starts.
            started=$((started + 1))
            ((started == 1)) || report "$call"
            ;;
        open | openat | openat2)
            if [[ "$call" =~ O_CREAT|O_WRONLY|O_RDWR|O_TRUNC ]] && ! allowed "$path"; then
                report "$call"
            fi
            ;;
        creat | mkdir | mkdirat | rename | renameat | renameat2 | unlink | unlinkat | link | \
            linkat | symlink | symlinkat | truncate | mknod | mknodat)
            allowed "$path" || report "$call"
            ;;
        socket | socketpair)
            [[ "$call" == *"(AF_UNIX,"* ]] || report "$call"
            ;;
        connect)
            # The X server, and glibc asking its local name-service cache daemon (when one
            # runs) for the user's account entry; neither leaves the machine.
            [[ "$call" == *"sun_path=@\"/tmp/.X11-unix/X${display#:}\""* ||
                "$call" == *"sun_path=\"/tmp/.X11-unix/X${display#:}\""* ||
                "$call" == *"sun_path=\"/var/run/nscd/socket\""* ]] || report "$call"
            ;;
        bind | listen | accept | accept4)
            report "$call"
            ;;
    esac
done <"$work/trace"

# The trace must be of a real session: the program opened its display.
grep -q 'connect(.*X11-unix' "$work/trace" || fail "the trace shows no connection to the display"
((problems == 0)) || fail "$problems file or network operations beyond the allowed ones"
echo "ok: $(wc -l <"$work/trace") traced calls, no file written, no socket but the display's"
