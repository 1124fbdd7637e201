#!/usr/bin/env bash
# make_show.sh -- making a show of one's own: export the generated show as a folder, edit one
# animation's text and repaint one picture, build it, and find the changes in the package; the
# folder of the untouched show builds the same kvl.dat byte for byte; kvl-ani and kvl-pcx from
# the command line; messages by file and line, refusals, and nothing written on failure.
# labels: tools
# timeout: 120
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/need.bash"
source "$(dirname "${BASH_SOURCE[0]}")/tool_run.bash"
need convert compare
need_tools kvl-gen kvl-pack kvl-ani kvl-pcx kvl-render
B="$KVL_BIN_DIR"
expect_rc() { run_tool "$@"; }
no_temporaries() { [ -z "$(find . -name '*.tmp-*')" ] || fail "temporary files left: $(find . -name '*.tmp-*')"; }
pixel() { convert "$1" -format "%[hex:p{$2}]" info:; }

# --- the untouched show: export, build, the same package --------------------------------------
expect_rc 0 kvl-gen --dat ref.dat
expect_rc 0 kvl-gen --export show
[ -f show/baba4.fig.json ] && [ -f show/baba4/cloud.png ] || fail "export lacks baba4.fig.json or baba4/cloud.png"
expect_rc 0 kvl-pack build show built.dat
cmp built.dat ref.dat || fail "the exported show does not build the same kvl.dat"
entries="$("$B/kvl-pack" list ref.dat | wc -l)"
grep -q "^built.dat: ok $entries entries$" out.txt || fail "build said: $(cat out.txt), not ok $entries entries"
# The same as .ani texts, a key per piece and stored frame.
expect_rc 0 kvl-gen --export keys --ani-text
[ -f keys/baba4.json ] && [ ! -e keys/baba4.fig.json ] || fail "--ani-text wrote no baba4.json, or a figure text"
expect_rc 0 kvl-pack build keys keys.dat
cmp keys.dat ref.dat || fail "the show exported as .ani texts does not build the same kvl.dat"

# Exporting over it is refused without --force and changes nothing.
printf 'mine' >show/konec.fig.json
expect_rc 1 kvl-gen --export show
expect_err "show/konec.fig.json\": already exists"
[ "$(cat show/konec.fig.json)" = "mine" ] || fail "export without --force replaced a file"
expect_rc 0 kvl-gen --export show --force
expect_rc 1 kvl-pack build show built.dat
expect_err "\"built.dat\" already exists; use --force"

# --- a jump of the cycling grandma, and a repainted picture ------------------------------------
# The rider is one figure: the bicycle is its root, the wheels and cranks turn on it, the grandma
# sits on its seat, her scarf hangs at her neck. Three numbers, the root's y at three keys, lift
# all of it at those three stored frames and change nothing else.
python3 - show/baba4.fig.json >jump.txt <<'PY'
import json, sys
path = sys.argv[1]
text = json.load(open(path))
rider = next(f for f in text["figures"] if f["name"] == "rider")
assert len(rider["pieces"]) == 15, len(rider["pieces"])
for k, dy in ((9, -40), (10, -60), (11, -40)):
    rider["keys"][k]["y"] += dy
    print(k, dy)
json.dump(text, open(path, "w"), indent=1)
PY
# A paint program: a magenta square on the cloud, saved however ImageMagick saves it.
convert show/baba4/cloud.png -fill '#ff00ff' -draw 'rectangle 40,20 50,30' show/baba4/cloud.png
expect_rc 0 kvl-pack build show my.dat
expect_rc 0 kvl-pack check my.dat

expect_rc 0 kvl-ani dump --package ref.dat baba4.ani -o ref.json
expect_rc 0 kvl-ani dump --package my.dat baba4.ani -o my.json
python3 - ref.json my.json show/baba4.fig.json jump.txt <<'PY' || fail "the jump did not move the rider alone"
import json, re, sys
# The dumps carry the show times of each key as comments.
ref, my, fig = (json.loads(re.sub(r"//[^\n]*", "", open(p).read())) for p in sys.argv[1:4])
lifts = {int(k): float(dy) for k, dy in (line.split() for line in open(sys.argv[4]))}
rider = next(f for f in fig["figures"] if f["name"] == "rider")
assert len(rider["keys"]) == ref["frames"], "the rider has a key per stored frame"
pictures = sorted(p.get("picture", p["name"]) for p in rider["pieces"])
moved = {}
for a, b in zip(ref["objects"], my["objects"]):
    for frame, (ka, kb) in enumerate(zip(a["keys"], b["keys"])):
        if ka != kb:
            assert ka[0] == kb[0] and ka[2:] == kb[2:], f"{a['name']} frame {frame}: more than y changed: {ka} {kb}"
            assert abs(kb[1] - ka[1] - lifts.get(frame, 0)) < 0.01, f"{a['name']} frame {frame}: y {ka[1]} to {kb[1]}"
            moved.setdefault(frame, []).append(a["name"])
assert sorted(moved) == sorted(lifts), f"frames changed: {sorted(moved)}"
for frame, names in moved.items():
    assert sorted(names) == pictures, f"frame {frame}: {sorted(names)} moved, not the rider's {pictures}"
PY

expect_rc 0 kvl-render picture baba4/cloud.pcx cloud.png --package my.dat
[ "$(pixel cloud.png 45,25)" = FF00FF ] || fail "the repainted picture shows $(pixel cloud.png 45,25), not FF00FF"
# The other pictures of the animation keep their colours under the palette they share.
for p in bike butterfly; do
    "$B/kvl-render" picture "baba4/$p.pcx" "ref-$p.png" --package ref.dat
    "$B/kvl-render" picture "baba4/$p.pcx" "my-$p.png" --package my.dat
    [ "$(compare -metric AE "ref-$p.png" "my-$p.png" null: 2>&1)" = 0 ] || fail "baba4/$p changed its colours"
done >/dev/null

# --- problems are listed by file, and nothing is written -----------------------------------------
# An .ani text, then a figure text: the field and line of a broken value, a missing picture.
cp keys/baba4.json good.json
sed -i 's/"frames": \([0-9]*\)/"frames": "many"/' keys/baba4.json
mv keys/baba4/bike.png bike.png
expect_rc 1 kvl-pack build keys broken.dat
expect_err "^kvl-pack: keys/baba4.json:4: frames: must be a count from 0 to 65535, not a string$"
[ ! -e broken.dat ] || fail "a build with problems wrote its package"
cp good.json keys/baba4.json
expect_rc 1 kvl-pack build keys broken.dat
expect_err '^kvl-pack: keys/baba4.json: objects\[[0-9]*\]: picture "baba4/bike.pcx" missing; add baba4/bike.png to the show folder$'
[ ! -e broken.dat ] || fail "a build with problems wrote its package"
mv bike.png keys/baba4/bike.png
cp show/baba4.fig.json good.fig.json
sed -i 's/"fps": \([0-9.]*\)/"fps": "many"/' show/baba4.fig.json
expect_rc 1 kvl-pack build show broken.dat
expect_err '^kvl-pack: show/baba4.fig.json:[0-9]*: fps: stored frames a second must be a number, not a string$'
cp good.fig.json show/baba4.fig.json
mv show/baba4/bike.png bike.png
expect_rc 1 kvl-pack build show broken.dat
expect_err '^kvl-pack: show/baba4.fig.json:[0-9]*: figures\[0\].pieces\[0\]: the picture baba4/bike.png is missing; draw it, or name a picture of the folder$'
[ ! -e broken.dat ] || fail "a build with problems wrote its package"
mv bike.png show/baba4/bike.png
convert -size 20x20 xc: +noise Random noise.png
cp noise.png show/baba4/noise.png
touch show/baba4/.hidden show/baba4/cloud.png~
expect_rc 1 kvl-pack build show broken.dat
grep -q '^kvl-pack: show/baba4/noise.png: uses 400 colours; \([0-9]*\) indices are free in baba4.s palette; add --reduce, or repaint it with at most \1 colours$' err.txt ||
    fail "no message with the free indices for a 400-colour picture: $(cat err.txt)"
expect_err "show/baba4/.hidden\": skipped"
rm show/baba4/noise.png
no_temporaries

# --- a picture as a drawing program saves it: RGBA with soft edges, 200 colours ----------------
# A card of 20 x 10 cells of 8 pixels, each cell a colour of its own, with rounded corners and
# anti-aliased edges (alpha 179 along the left edge at x = 2, 77 along the top at y = 2).
python3 - art.pam <<'PY'
import sys
w, h, left, right, top, bottom, r = 160, 80, 2.3, 157.6, 2.7, 77.7, 10
def inside(x, y):
    cx, cy = min(max(x, left + r), right - r), min(max(y, top + r), bottom - r)
    return left <= x <= right and top <= y <= bottom and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
data, colours = bytearray(), set()
for y in range(h):
    for x in range(w):
        i, j = x // 8, y // 8
        c = (40 + 10 * i, 30 + 20 * j, 230 - 8 * i)
        a = round(255 * sum(inside(x + (u + 0.5) / 10, y + (v + 0.5) / 10) for u in range(10) for v in range(10)) / 100)
        if a >= 128: colours.add(c)
        data += bytes(c) + bytes([a])
assert len(colours) == 200, len(colours)
with open(sys.argv[1], "wb") as f:
    f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h) + data)
PY
convert art.pam PNG32:art.png
# It stands in for the cloud of baba4, in a folder of that animation alone (as art.ani, which the
# show's checks leave alone), so that each build is quick.
mkdir art-show && cp -r keys/baba4 art-show/ && cp keys/baba4.json art-show/art.json
cp art.png art-show/baba4/cloud.png
expect_rc 1 kvl-pack build art-show art.dat
grep -q '^kvl-pack: art-show/baba4/cloud.png: uses 200 colours; \([0-9]*\) indices are free in baba4.s palette; add --reduce, or repaint it with at most \1 colours$' err.txt ||
    fail "the 200-colour picture was not refused with its numbers: $(cat err.txt)"
[ ! -e art.dat ] || fail "a build with problems wrote its package"
near() {   # near HEX R G B: the colour is within 24 of R,G,B in each channel
    local h=$1 v
    for v in "$2:${h:0:2}" "$3:${h:2:2}" "$4:${h:4:2}"; do
        local d=$((${v%%:*} - 16#${v##*:}))
        [ "${d#-}" -le 24 ] || return 1
    done
}
# The alpha of (80,2), 77 in the painting, (1,40), 0, and (2,40), 179, and what is drawn there:
# index 0 or not (kvl-pcx to-png marks index 0 transparent).
for case in "--reduce:0 0 1" "--dither:0 0 1" "--reduce --alpha-threshold 200:0 0 0"; do
    option=${case%:*}
    # shellcheck disable=SC2086
    expect_rc 0 kvl-pack build art-show art.dat --force $option
    expect_err "^kvl-pack: art-show/baba4/cloud.png: 200 colours reduced to [0-9]* of baba4's palette"
    "$B/kvl-pack" extract art.dat art --force baba4/cloud.pcx >/dev/null
    expect_rc 0 kvl-render picture baba4/cloud.pcx art-shown.png --package art.dat
    read -r -a shown <<<"$(convert art-shown.png -format '%[hex:p{84,44}] %[hex:p{12,12}] %[hex:p{148,68}] %[hex:p{4,40}]' info:)"
    i=0
    for at in 84,44 12,12 148,68 4,40; do
        x=${at%,*} y=${at#*,} want="$((40 + x / 8 * 10)) $((30 + y / 8 * 20)) $((230 - x / 8 * 8))"
        # shellcheck disable=SC2086
        near "${shown[i]}" $want || fail "$option: the picture shows ${shown[i]} at $at, not near $want"
        i=$((i + 1))
    done
    "$B/kvl-pcx" to-png art/baba4/cloud.pcx st.png --force
    drawn="$(convert st.png -format '%[fx:p{80,2}.a] %[fx:p{1,40}.a] %[fx:p{2,40}.a]' info:)"
    [ "$drawn" = "${case##*:}" ] || fail "$option: alphas 77, 0, 179 drawn as $drawn, not ${case##*:}"
    if [ "$option" = "--reduce" ]; then
        cp art.dat reduced.dat
    else
        cmp -s art.dat reduced.dat && fail "$option gives the package of --reduce"
    fi
done
for p in bike butterfly; do   # the pictures whose colours fit are untouched
    "$B/kvl-render" picture "baba4/$p.pcx" "art-$p.png" --package reduced.dat
    [ "$(compare -metric AE "my-$p.png" "art-$p.png" null: 2>&1)" = 0 ] || fail "reducing the cloud changed baba4/$p"
done >/dev/null
expect_rc 2 kvl-pack build art-show art.dat --alpha-threshold 256
expect_err "--alpha-threshold needs a whole number from 0 to 255"

# --- kvl-ani and kvl-pcx on their own ------------------------------------------------------------
expect_rc 0 kvl-pack extract ref.dat ref baba4.ani baba4/cloud.pcx
expect_rc 0 kvl-ani dump ref/baba4.ani -o a.json
expect_rc 0 kvl-ani build a.json -o a.ani
cmp a.ani ref/baba4.ani || fail "kvl-ani dump then build gives other bytes"
expect_rc 1 kvl-ani build a.json -o a.ani
expect_err "\"a.ani\" already exists; use --force"
sed 's/"format": 1/"format": 2/' a.json >b.json
expect_rc 1 kvl-ani build b.json -o b.ani
expect_err "^kvl-ani: b.json:2: format: is 2; this program reads format 1$"
[ ! -e b.ani ] || fail "kvl-ani build of a bad text wrote a file"
expect_rc 2 kvl-ani build a.json

expect_rc 0 kvl-pcx to-png ref/baba4/cloud.pcx c.png
expect_rc 0 kvl-pcx from-png c.png c.pcx
cmp c.pcx ref/baba4/cloud.pcx || fail "kvl-pcx to-png then from-png gives other bytes"
convert c.png -define png:color-type=6 rgba.png
expect_rc 0 kvl-pcx from-png rgba.png rgba.pcx
expect_rc 0 kvl-pcx to-png rgba.pcx rgba-back.png
[ "$(compare -metric AE rgba.png rgba-back.png null: 2>&1)" = 0 ] || fail "an RGBA picture came back with other pixels"
expect_rc 1 kvl-pcx from-png noise.png n.pcx
expect_err "^kvl-pcx: noise.png: uses 400 colours; 255 indices are free in its palette; add --reduce, or repaint it with at most 255 colours$"
expect_rc 0 kvl-pcx from-png noise.png n.pcx --reduce
expect_err "^kvl-pcx: noise.png: 400 colours reduced to [0-9]* of its palette$"
expect_rc 1 kvl-pcx from-png c.png c.pcx
expect_err "already exists"
expect_rc 1 kvl-pcx from-png c.png z.pcx --zero '#000000'
expect_err "indexed"
expect_rc 2 kvl-pcx from-png rgba.png z.pcx --zero 'pink'

# --- a file size limit: the package is refused whole, nothing stays behind -----------------------
rc=0
(ulimit -f 64 && "$B/kvl-pack" build show limited.dat) 2>err.txt || rc=$?
[ "$rc" -eq 1 ] || fail "build under a file size limit exited $rc"
expect_err "Can't write \"limited.dat\": File too large"
[ ! -e limited.dat ] || fail "build under a file size limit left a package"
no_temporaries
echo "make_show: ok"
