#!/usr/bin/env bash
# examples.sh -- every show of examples/ builds with kvl-pack build and draws as its keys say:
# kvl-render draws each animation at stored frames on its keys and between them, and the pixels
# of a piece's own colour sit where the curves and the joints put that piece.
# labels: tools
# timeout: 300
# timeout: 60
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tool_run.bash"
need_tools kvl-pack kvl-render kvl-ani
E="$KVL_SOURCE_DIR/examples"

for show in "$E"/*/; do
    name=$(basename "$show")
    run_tool 0 kvl-pack build "$show" "$name.dat"
    expect_out "^$name.dat: ok "
done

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

# --- bounce: 25 stored frames a second; the ball's stripe is yellow, its body red ---------------
# x runs linearly from 120 at 0 s to 680 at 4 s; y falls with ease-in from 100 to 500 at 1 s.
run_tool 0 kvl-render anim bounce.ani 25 b25.png --package bounce.dat
near "$(centre b25.png 250 220 80)" "260 500" 1.5 "the ball on the floor at 1 s"
# Half way down in time, ease-in has come a quarter of the way (linear would be half: 300).
run_tool 0 kvl-render anim bounce.ani 12.5 b12.png --package bounce.dat
near "$(centre b12.png 250 220 80)" "190 200" 1.5 "the ball at 0.5 s"
# The top of the second bounce at 1.6 s, a key of y alone: x passes it on its own line.
run_tool 0 kvl-render anim bounce.ani 40 b40.png --package bounce.dat
near "$(centre b40.png 250 220 80)" "344 260" 1.5 "the ball at the top of its bounce"

# --- wave: 10 stored frames a second; the hands are pink, the heads skin-coloured ---------------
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
while read -r frame hips upper fore what; do
    run_tool 0 kvl-render anim wave.ani "$frame" "w$frame.png" --package wave.dat
    near "$(centre "w$frame.png" 240 40 160 400)" "$(hand "$hips" "$upper" "$fore")" 2 "hand b $what"
done <<'ROWS'
0 450 -15 0 standing
14 450 -150 30 waving: the forearm out to +30 about the elbow, the hand following
18 450 -150 -30 waving back to -30
38 330 -150 0 at the top of the jump, 120 px up
ROWS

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
