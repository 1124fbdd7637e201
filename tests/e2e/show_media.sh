#!/usr/bin/env bash
# show_media.sh -- kvl-gen's media: byte-for-byte reproducible, a package kvl-pack accepts, and a
# soundtrack of 170 s at -14 LUFS with its peaks under -1 dBFS, as ffmpeg measures them.
# labels: media
# timeout: 300
set -euo pipefail

GEN="${KVL_BIN_DIR:?KVL_BIN_DIR must name the folder holding kvl-gen}/kvl-gen"
[ -x "$GEN" ] || { echo "no kvl-gen at $GEN" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/need.bash"
need ffmpeg

T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Two runs side by side into two folders.
mkdir "$T/a" "$T/b"
"$GEN" --out "$T/a" 2>"$T/a.err" &
first=$!
"$GEN" --out "$T/b" 2>/dev/null || fail "second kvl-gen run failed"
wait "$first" || fail "kvl-gen failed: $(cat "$T/a.err")"
for f in kvl.dat kvl.mp3; do
    [ -s "$T/a/$f" ] || fail "$f not written"
    cmp -s "$T/a/$f" "$T/b/$f" || fail "$f differs between two runs"
done
[ -z "$(ls "$T/a" | grep -v -e '^kvl.dat$' -e '^kvl.mp3$')" ] || fail "left-over files: $(ls "$T/a")"
grep -q '100%' "$T/a.err" || fail "no progress report on standard error"

# The package passes the tool's structural and show checks, when the tool is there.
if [ -x "$KVL_BIN_DIR/kvl-pack" ]; then
    "$KVL_BIN_DIR/kvl-pack" check "$T/a/kvl.dat" >"$T/check.txt" 2>&1 || fail "kvl-pack check: $(grep -v 'pcx(' "$T/check.txt")"
fi

# Length of the decoded soundtrack (the LAME tag lets the decoder drop the encoder's padding).
bytes=$(ffmpeg -nostdin -v error -i "$T/a/kvl.mp3" -f s16le -ac 2 -ar 44100 - | wc -c)
seconds=$(awk -v b="$bytes" 'BEGIN { printf "%.3f", b / 4 / 44100 }')
awk -v s="$seconds" 'BEGIN { exit !(s > 169 && s < 171) }' || fail "soundtrack lasts $seconds s"

# Integrated loudness near -14 LUFS; sample and true peaks below -1 dBFS.
ffmpeg -nostdin -hide_banner -nostats -i "$T/a/kvl.mp3" -af ebur128=peak=sample+true -f null - </dev/null 2>"$T/loud.txt"
summary=$(sed -n '/Summary:/,$p' "$T/loud.txt")
lufs=$(echo "$summary" | awk '/I:/ { print $2 }')
peaks=$(echo "$summary" | awk '/Peak:/ { print $2 }')
[ -n "$lufs" ] && [ "$(echo "$peaks" | wc -l)" -eq 2 ] || fail "no loudness summary from ffmpeg: $(tail -n 5 "$T/loud.txt")"
awk -v l="$lufs" 'BEGIN { exit !(l >= -15 && l <= -13) }' || fail "integrated loudness $lufs LUFS"
for p in $peaks; do
    awk -v p="$p" 'BEGIN { exit !(p < -1) }' || fail "peak $p dBFS"
done
# Every section change of the music starts with a cymbal exactly on its scene change: the
# sharpest rise of high-frequency energy within 50 ms either side lies within 3 ms of it.
for t in 19 33 55 73 89 104 118 130 142 150; do
    onset=$(ffmpeg -nostdin -v error -i "$T/a/kvl.mp3" -ss "$(awk -v t="$t" 'BEGIN { print t - 0.05 }')" -t 0.1 -ac 1 -f s16le - |
        od -An -v -td2 -w2 | awk '
            { x[n++] = $1 }
            END {
                w = 88                                   # 2 ms windows, one every 1 ms
                for (s = 0; s + w < n; s += 44) {
                    e = 0
                    for (i = s + 1; i < s + w; i++) { d = x[i] - x[i - 1]; e += d * d }
                    en[k++] = e / w + 1
                }
                for (j = 3; j < k; j++) if (en[j] / en[j - 3] > best) { best = en[j] / en[j - 3]; at = j }
                print at - 50                             # milliseconds from the scene change
            }')
    [ "${onset#-}" -le 3 ] || fail "music changes section ${onset} ms off the scene change at $t s"
done
echo "ok: $seconds s, $lufs LUFS, peaks $(echo $peaks) dBFS"
