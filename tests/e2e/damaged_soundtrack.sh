#!/usr/bin/env bash
# damaged_soundtrack.sh -- the headless show with a soundtrack damaged in every way at once (a large
# ID3 tag first, junk and a hole of zeros spliced in, parts at 22.05 and 48 kHz and in mono, a
# second tag, cut short inside a frame some 45 s before the show ends), its sound written to a
# file: it plays every part, keeps its clock after the music has run out, ends by itself at
# 169.95 s of show time and exits 0. Each fault on its own is tried quickly through the audio
# library (tests/test_audio.cpp); this is the one whole show for all of them.
# labels: long sound
# timeout: 400
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
need ffmpeg

mkdir -p "$WORK/show"
if [ -f "${KVL_SHOW_DIR:-}/kvl.dat" ]; then
    cp "$KVL_SHOW_DIR/kvl.dat" "$WORK/show/"
else
    "$KVL_BIN_DIR/kvl-damage" show "$WORK/show"
fi
said="$("$KVL_BIN_DIR/kvl-damage" soundtrack "$WORK/show")" || fail "kvl-damage could not write the soundtrack"
echo "soundtrack: $said"
sound_s="$(awk '/^sound/ {print $2}' <<<"$said")"
[ -n "$sound_s" ] || fail "kvl-damage did not say how long the soundtrack plays"

# SDL's disk output writes what the output plays, at the real pace, from the library's start to
# the show's shutdown.
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/played.raw"
cd "$WORK/show"
start=$(date +%s%N)
set +e
"$KOVALIN" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt"
status=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "ran ${elapsed_ms} ms, status $status"
[ "$status" -eq 0 ] || { cat "$WORK/err.txt" >&2; fail "exit status $status"; }
# The show clock starts after loading; the run ends a moment after the clock passes 169.95 s.
[ "$elapsed_ms" -ge 169950 ] || fail "ended after ${elapsed_ms} ms, before the show's end"
[ "$elapsed_ms" -le 180000 ] || fail "took ${elapsed_ms} ms: the show did not end by its clock"
grep -q "^Error" "$WORK/err.txt" && fail "the show reported an error: $(cat "$WORK/err.txt")"

# Stretches of silence (below -50 dBFS for 0.3 s or more) in what was played: one before the
# music (start-up), one after it, and perhaps one where the junk decoded to quiet frames.
[ -s "$WORK/played.raw" ] || fail "nothing was played"
ffmpeg -nostdin -hide_banner -nostats -f s16le -ar 44100 -ac 2 -i "$WORK/played.raw" \
    -af silencedetect=noise=-50dB:d=0.3 -f null - 2>"$WORK/silence.txt" </dev/null ||
    fail "ffmpeg could not read what was played"
played_s="$(awk -v b="$(stat -c %s "$WORK/played.raw")" 'BEGIN { printf "%.2f", b / 176400 }')"
read -r quiet_s last_s <<<"$(awk '/silence_duration/ { sum += $NF; last = $NF } END { printf "%.2f %.2f", sum, last }' "$WORK/silence.txt")"
music_s="$(awk -v p="$played_s" -v q="$quiet_s" 'BEGIN { printf "%.2f", p - q }')"
echo "played ${played_s} s: ${music_s} s of music (the soundtrack holds ${sound_s} s), ${last_s} s of silence at the end"
grep "silence_" "$WORK/silence.txt" | sed 's/^\[[^]]*\] /    /'

# Every part played: the junk decodes to a fraction of a second, at most.
awk -v m="$music_s" -v s="$sound_s" 'BEGIN { exit !(m >= s - 1 && m <= s + 2) }' ||
    fail "${music_s} s of music played, expected about ${sound_s} s"
# After the music ran out, the show went on by its clock with the output running: silence from
# there to the end. The disk output keeps its own pace, which trails the clock by a few percent on
# a busy machine, so the silence is measured by what was written, not by the clock.
awk -v l="$last_s" -v p="$played_s" -v s="$sound_s" 'BEGIN { exit !(l >= 10 && l >= p - s - 3) }' ||
    fail "the silence at the end lasted ${last_s} s of ${played_s} s played"
echo "ok: the damaged soundtrack played what it could and the show ended by its clock"
