# common.bash -- shared set-up for the end-to-end scripts: a private X server, the show's
# working folder, waiting helpers. Sourced, not run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/need.bash"

: "${KVL_BIN_DIR:?KVL_BIN_DIR must name the folder with the built programs}"
KOVALIN="$KVL_BIN_DIR/kovalin"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl-e2e.XXXXXX")"
XVFB_PID=""
WM_PID=""
SHOW_PID=""

cleanup() {
    for pid in "$SHOW_PID" "$WM_PID" "$XVFB_PID"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The show's working folder: the generated media when the build made them.
prepare_show_dir() {
    mkdir -p "$WORK/show"
    for f in kvl.dat kvl.mp3; do
        if [ -f "${KVL_SHOW_DIR:-}/$f" ]; then cp "$KVL_SHOW_DIR/$f" "$WORK/show/"; fi
    done
}

# Starts Xvfb on a free display (screen 1024x768x24) and exports DISPLAY.
start_xvfb() {
    need Xvfb xprop
    local fifo="$WORK/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local number
    read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
    export DISPLAY=":$number"
    # The number comes as the server starts listening; wait until it answers a client.
    local end=$((SECONDS + 20))
    until xprop -root >/dev/null 2>&1; do
        [ $SECONDS -le $end ] || fail "Xvfb on $DISPLAY does not answer"
        sleep 0.1
    done
}

# Starts the window manager and waits until it manages the screen (it names itself on the root
# window). evilwm draws with a core font and exits at once without one: "fixed" comes with
# xfonts-base.
start_wm() {
    evilwm -fn fixed >"$WORK/wm.log" 2>&1 &
    WM_PID=$!
    local end=$((SECONDS + 20))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        check_wm
        [ $SECONDS -le $end ] || fail "window manager did not take the screen within 20 s"
        sleep 0.1
    done
    check_wm
}

# Fails when the window manager started by start_wm is no longer running, with what it said.
check_wm() {
    kill -0 "$WM_PID" 2>/dev/null && return 0
    local status=0
    wait "$WM_PID" 2>/dev/null || status=$?
    WM_PID=""
    local said hint=""
    said="$(tr '\n' ' ' <"$WORK/wm.log" | sed 's/ *$//')"
    [ "$status" -ne 127 ] || hint="; the Debian package $(package_of evilwm) provides evilwm"
    fail "window manager exited: ${said:-no message} (status $status)$hint"
}

# Waits up to $2 seconds for a window whose name matches $1; prints its id.
wait_window() {
    local name="$1" limit="$2" id=""
    local end=$((SECONDS + limit))
    while [ $SECONDS -le $end ]; do
        id="$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n1 || true)"
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.2
    done
    return 1
}

# Waits up to $2 seconds until window $1 shows a drawn frame, not only the black of a window that
# has been mapped but not yet painted (the show fades in from black, and on a busy machine its
# first frames come late); leaves the last screenshot in $WORK/drawn.png. Needs import and
# identify. Returns 1 on time-out.
wait_drawn() {
    local win="$1" limit="$2"
    local end=$((SECONDS + limit))
    while [ $SECONDS -le $end ]; do
        if import -window "$win" "$WORK/drawn.png" 2>/dev/null &&
            [ "$(identify -format '%k' "$WORK/drawn.png" 2>/dev/null || echo 0)" -gt 1 ]; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Waits up to $2 seconds for process $1 to end; sets EXIT_STATUS. Returns 1 on time-out.
wait_exit() {
    local pid="$1" limit="$2"
    local end=$(( $(date +%s%N) + limit * 1000000000 ))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(date +%s%N)" -gt "$end" ]; then return 1; fi
        sleep 0.05
    done
    set +e
    wait "$pid"
    EXIT_STATUS=$?
    set -e
    return 0
}

# Answers the "Fullscreen" question with the given key (alt+n or alt+y).
answer_question() {
    local key="$1" box
    box="$(wait_window Fullscreen 20)" || fail "no Fullscreen question box"
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" || true
    sleep 0.3
    xdotool key --window "$box" "$key" 2>/dev/null || xdotool key "$key"
}

# Starts the show in a real window on the private X server, with silent audio, from the prepared
# show folder; leaves its process id in SHOW_PID and its output in $WORK/out.txt and err.txt.
start_show_in_window() {
    unset SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy
    cd "$WORK/show"
    "$KOVALIN" >"$WORK/out.txt" 2>"$WORK/err.txt" &
    SHOW_PID=$!
}

# Waits for the show to end within $1 seconds and checks its status is 0.
expect_clean_exit() {
    wait_exit "$SHOW_PID" "$1" || fail "the show did not end within $1 s"
    SHOW_PID=""
    [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
}

