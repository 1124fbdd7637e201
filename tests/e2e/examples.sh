#!/usr/bin/env bash
# examples.sh -- every show of examples/ builds cleanly with its own soundtrack (kvl-gen --tune of
# its tune.json, then kvl-pack build --music: no warning), plays in kovalin to its end by itself
# (headless, exit status 0), and draws as its keys say: kvl-render still draws the show as played
# at show times on keys and between them, and the pixels of a piece's own colour sit where the
# curves, the joints and the running order put that piece.
# labels: tools
# timeout: 300
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tool_run.bash"
need_tools kvl-gen kvl-pack kvl-render kvl-ani kovalin
E="$KVL_SOURCE_DIR/examples"

for show in "$E"/*/; do
    name=$(basename "$show")
    run_tool 0 kvl-gen --tune "$show/tune.json" --mp3 "$name.mp3"
    run_tool 0 kvl-pack build "$show" "$name.dat" --music "$name.mp3"
    expect_out "^$name.dat: ok "
    [ ! -s err.txt ] || { cat err.txt >&2; fail "$name: kvl-pack build said more than ok"; }
done

# Each plays in the show itself, from a working folder of its own, and ends by itself at the end of
# its running order with status 0. The shows play in real time, one after the other, while the
# drawings below are checked.
play_all() {
    local show name
    for show in "$E"/*/; do
        name=$(basename "$show")
        mkdir "play-$name" && cp "$name.dat" "play-$name/kvl.dat" && cp "$name.mp3" "play-$name/kvl.mp3"
        local start rc=0
        start=$(date +%s%N)
        (cd "play-$name" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
            timeout 120 "$KVL_BIN_DIR/kovalin" </dev/null >out.txt 2>err.txt) || rc=$?
        echo "$name $rc $(( ($(date +%s%N) - start) / 1000000 ))" >>plays.txt
    done
}
play_all &
PLAYING=$!

# centre PNG R G B [XMIN]: the middle of the pixels of that colour in the frame (those at XMIN or
# right of it), "x y" to one decimal.
centre() {
    python3 - "$@" <<'PY'
import struct, sys, zlib
path, want = sys.argv[1], tuple(int(v) for v in sys.argv[2:5])
xmin = int(sys.argv[5]) if len(sys.argv) > 5 else 0
data = open(path, "rb").read()
pos, idat, palette = 8, b"", []
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour == 3, "an 8-bit indexed PNG"
    elif kind == b"PLTE":
        palette = [tuple(body[i:i + 3]) for i in range(0, n, 3)]
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
raw, rows, prev = zlib.decompress(idat), [], bytearray(width)
for y in range(height):
    f, line = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
    for x in range(width):
        a = line[x - 1] if x else 0
        b, c = prev[x], prev[x - 1] if x else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2, a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][f]
        line[x] = (line[x] + pred) & 255
    rows.append(line)
    prev = line
# The colour reduction may nudge a colour: the nearest palette entry stands for it.
index = min(range(len(palette)), key=lambda i: sum((palette[i][k] - want[k]) ** 2 for k in range(3)))
xs = [(x, y) for y, row in enumerate(rows) for x, v in enumerate(row) if v == index and x >= xmin]
assert xs, f"no pixel of {want} in {path}"
print(f"{sum(x for x, _ in xs) / len(xs) + 0.5:.1f} {sum(y for _, y in xs) / len(xs) + 0.5:.1f}")
PY
}
# near "X Y" "EX EY" TOLERANCE WHAT
near() {
    python3 -c "import sys; a, b = [float(v) for v in sys.argv[1].split()], [float(v) for v in sys.argv[2].split()]
sys.exit(0 if abs(a[0] - b[0]) <= float(sys.argv[3]) and abs(a[1] - b[1]) <= float(sys.argv[3]) else 1)" "$1" "$2" "$3" ||
        fail "$4: at $1, expected $2 (within $3 px)"
}

# --- bounce: the ball's stripe is yellow, its body red -------------------------------------------
# x runs linearly from 120 at 0 s to 680 at 4 s; y falls with ease-in from 100 to 500 at 1 s.
run_tool 0 kvl-render still 1 b1.png --package bounce.dat
near "$(centre b1.png 250 220 80)" "260 500" 1.5 "the ball on the floor at 1 s"
# Half way down in time, ease-in has come a quarter of the way (linear would be half: 300).
run_tool 0 kvl-render still 0.5 b05.png --package bounce.dat
near "$(centre b05.png 250 220 80)" "190 200" 1.5 "the ball at 0.5 s"
# The top of the second bounce at 1.6 s, a key of y alone: x passes it on its own line.
run_tool 0 kvl-render still 1.6 b16.png --package bounce.dat
near "$(centre b16.png 250 220 80)" "344 260" 1.5 "the ball at the top of its bounce"

# --- wave: the hands are pink, the heads skin-coloured -------------------------------------------
# The hips at (400, 450); the right shoulder at body (23, 9), 39 px above the hips and 9 right.
# forward kinematics, on its own: the hand's centre for the turns of the upper arm and forearm.
hand() {
    python3 -c "
import math, sys
hips, up, fore = (400, float(sys.argv[1])), math.radians(float(sys.argv[2])), math.radians(float(sys.argv[2]) + float(sys.argv[3]))
rot = lambda v, a: (v[0] * math.cos(a) - v[1] * math.sin(a), v[0] * math.sin(a) + v[1] * math.cos(a))
shoulder = (hips[0] + 9, hips[1] - 39)
elbow = tuple(s + d for s, d in zip(shoulder, rot((0, 18), up)))
wrist = tuple(e + d for e, d in zip(elbow, rot((0, 18), fore)))
centre = tuple(w + d for w, d in zip(wrist, rot((0, 3), fore)))
print(f'{centre[0]:.1f} {centre[1]:.1f}')" "$@"
}
# Hand b is the pink pixels right of the middle (hand a hangs at the left).
while read -r time hips upper fore what; do
    run_tool 0 kvl-render still "$time" "w$time.png" --package wave.dat
    near "$(centre "w$time.png" 240 40 160 400)" "$(hand "$hips" "$upper" "$fore")" 2 "hand b $what"
done <<'ROWS'
0 450 -15 0 standing
1.4 450 -150 30 waving: the forearm out to +30 about the elbow, the hand following
1.8 450 -150 -30 waving back to -30
3.8 330 -150 0 at the top of the jump, 120 px up
ROWS

# --- little-show: three scenes in a running order, timed in beats (0.5 s), in and out of black --
# lit PNG: how many pixels are not black.
lit() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, palette = 8, b"", []
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        width, height = struct.unpack(">II", body[:8])
    elif kind == b"PLTE":
        palette = [tuple(body[i:i + 3]) for i in range(0, n, 3)]
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
# Any filter leaves a row of one index alone only when every byte is that index or zero: decode
# the rows plainly and count the pixels whose colour is not black.
raw, prev, count = zlib.decompress(idat), bytearray(width), 0
for y in range(height):
    f, line = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
    for x in range(width):
        a = line[x - 1] if x else 0
        b, c = prev[x], prev[x - 1] if x else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2, a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][f]
        line[x] = (line[x] + pred) & 255
    count += sum(1 for v in line if palette[v] != (0, 0, 0))
    prev = line
print(count)
PY
}
while read -r time what; do
    run_tool 0 kvl-render still "$time" "l$time.png" --package little-show.dat
    [ "$(lit "l$time.png")" -eq 0 ] || fail "little-show at $time s is not black: $what"
done <<'ROWS'
0 the show comes up from black
20 the show has gone out to black
ROWS
run_tool 0 kvl-render still 2.5 l2.5.png --package little-show.dat
[ "$(lit l2.5.png)" -gt 10000 ] || fail "little-show at 2.5 s shows next to nothing: the fade in did not end"
# The ball (blue, a white stripe) goes from hand to hand on every beat of the second scene, which
# starts at 8 s: hand b at x 427, hand a at 373, the ball resting on a hand at y 374, the top of a
# throw (y 240, half way across) on the half beat; the last throw goes up to 110 and is caught on
# the scene's last beat.
while read -r time x y what; do
    run_tool 0 kvl-render still "$time" "l$time.png" --package little-show.dat
    near "$(centre "l$time.png" 40 140 230)" "$x $y" 1.5 "the ball $what"
done <<'ROWS'
8 427 374 in hand b as the scene starts
8.25 400 240 at the top of the first throw
8.5 373 374 caught in hand a on the beat
8.375 386.5 273.5 coming down with ease-in: a quarter of the way down in half the time
13.5 427 110 at the top of the last, high throw
ROWS
# The stars of the last scene (from 14 s) take turns on the beat: stars 1 and 3 show on the even
# beats, 2 and 4 on the odd ones.
run_tool 0 kvl-render still 14.25 s0.png --package little-show.dat
near "$(centre s0.png 255 240 120)" "300 80" 1.5 "stars 1 and 3 on beat 0"
run_tool 0 kvl-render still 14.75 s1.png --package little-show.dat
near "$(centre s1.png 255 240 120)" "480 180" 1.5 "stars 2 and 4 on beat 1"

# --- the same animation from kvl-ani compile, and the mistakes of a figure text --------------------
run_tool 0 kvl-ani compile "$E/wave/wave.fig.json" -o wave.ani
run_tool 0 kvl-pack extract wave.dat extracted
cmp wave.ani extracted/wave.ani || fail "kvl-ani compile and kvl-pack build give other animations"
# Compiled without its order (none beside it), the frames are 1/fps apart and it says so.
mkdir alone && cp -r "$E/wave/wave.fig.json" "$E/wave/kid" alone/
run_tool 0 kvl-ani compile alone/wave.fig.json -o alone.ani
expect_err '"wave.ani" is played by no row of the built-in running order; its 43 frames are 1/fps apart'
# A mistake stops the build with its file, line and field, and nothing is written.
cp -r "$E/wave" broken
sed -i 's/"at": "elbow"/"at": "elbw"/' broken/wave.fig.json
run_tool 1 kvl-pack build broken broken.dat
expect_err '^kvl-pack: broken/wave.fig.json:1[0-9]: figures\[0\].pieces\[3\].at: "elbw" is no point of the piece uarm_a (its points are elbow)$'
[ ! -e broken.dat ] || fail "a broken figure text wrote a package"
rm broken/kid/hand.png
sed -i 's/"at": "elbw"/"at": "elbow"/' broken/wave.fig.json
run_tool 1 kvl-pack build broken broken.dat
expect_err 'figures\[0\].pieces\[4\]: the picture kid/hand.png is missing; draw it, or name a picture of the folder$'

wait "$PLAYING"
for show in "$E"/*/; do
    name=$(basename "$show")
    read -r _ rc elapsed_ms < <(grep "^$name " plays.txt) || fail "$name: kovalin did not play it"
    [ "$rc" -eq 0 ] || { cat "play-$name/err.txt" >&2; fail "$name: kovalin exited $rc"; }
    end=$(python3 -c 'import json, sys; print(json.load(sys.stdin)["end"])' < <("$KVL_BIN_DIR/kvl-pack" order "$name.dat"))
    python3 -c "import sys; sys.exit(0 if $elapsed_ms >= $end * 1000 - 100 else 1)" ||
        fail "$name: kovalin ended after $elapsed_ms ms, before the show's end at $end s"
    echo "$name: kovalin played it to its end ($elapsed_ms ms) and exited 0"
done
