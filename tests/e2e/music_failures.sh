#!/usr/bin/env bash
# music_failures.sh -- the show's soundtrack failures at start-up: no audio library beside the
# program or one without its entry points, no sound output, no kvl.mp3. Each prints its message,
# opens no window and exits 0.
# labels: sound
# timeout: 60
set -euo pipefail

: "${KVL_BIN_DIR:?KVL_BIN_DIR must name the folder with the built programs}"
KOVALIN="$KVL_BIN_DIR/kovalin"
KVL_PACK="$KVL_BIN_DIR/kvl-pack"
[ -x "$KOVALIN" ] || { echo "FAIL: no kovalin at $KOVALIN" >&2; exit 1; }
[ -x "$KVL_PACK" ] || { echo "FAIL: no kvl-pack at $KVL_PACK" >&2; exit 1; }
[ -f "$KVL_BIN_DIR/libkvlaudio.so" ] || { echo "FAIL: no libkvlaudio.so in $KVL_BIN_DIR" >&2; exit 1; }

T="$(mktemp -d "${TMPDIR:-/tmp}/kvl-music.XXXXXX")"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The smallest package the show loads completely: its twelve animations, each one frame with no
# objects (folder "x", frame count 1, object count 1), so start-up reaches the soundtrack.
mkdir -p "$T/media" "$T/show"
for name in fanclub buchty baba1 baba2 baba3 baba4 baba56 nugeta baba7 formule konec roruve; do
    printf 'x\0\0\0\0\0\0\0\0\x01\0\x01\0' >"$T/media/$name.ani"
done
"$KVL_PACK" create "$T/show/kvl.dat" "$T/media" >/dev/null || fail "kvl-pack could not build kvl.dat"

# A copy of the show in a folder without the audio library, and one beside a library of that name
# that lacks most of the entry points.
mkdir -p "$T/alone" "$T/stranger"
cp "$KOVALIN" "$T/alone/kovalin"
cp "$KOVALIN" "$T/stranger/kovalin"
echo 'extern "C" int BASS_ErrorGetCode() { return 0; }' |
    "${CXX:-c++}" -shared -fPIC -x c++ - -o "$T/stranger/libkvlaudio.so" ||
    fail "could not build the stand-in library"

# Headless: no display, so a message box prints to standard error instead of waiting for a click.
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy

# run NAME PROGRAM AUDIODRIVER EXPECTED-MESSAGE: runs the program in the show folder.
run() {
    local name="$1" program="$2" driver="$3" message="$4" status=0
    (cd "$T/show" && SDL_AUDIODRIVER="$driver" timeout 15 "$program" </dev/null \
        >"$T/out.txt" 2>"$T/err.txt") || status=$?
    [ "$status" -ne 124 ] || fail "$name: still running after 15 s instead of stopping at start-up"
    [ "$status" -eq 0 ] || { cat "$T/err.txt" >&2; fail "$name: exit status $status"; }
    grep -qxF "Error: $message" "$T/err.txt" ||
        { cat "$T/err.txt" >&2; fail "$name: standard error lacks \"$message\""; }
    # The question comes after the soundtrack: had start-up gone on, it would be on standard error.
    if grep -q "Fullscreen?" "$T/err.txt"; then fail "$name: start-up went on past the soundtrack"; fi
    echo "ok: $name -> $message"
}

run "no audio library" "$T/alone/kovalin" dummy "Can't load libkvlaudio.so!"
run "library without its entry points" "$T/stranger/kovalin" dummy \
    "Can't find BASS_Init in libkvlaudio.so!"
run "no sound output" "$KOVALIN" bogus "Can't initialize sound device!"
rm -f "$T/show/kvl.mp3"
run "no soundtrack" "$KOVALIN" dummy "Can't play kvl.mp3!"
