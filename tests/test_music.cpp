// test_music.cpp -- the music player over the real audio library: position in seconds, and the
// start-up failures it reports.
#include <cstdlib>

#include "audio_fixtures.h"
#include "sound/audio/kvlaudio.h"
#include "sound/music.h"

// Each case decodes a stereo 44100 Hz soundtrack of a known frame count and plays it through, so
// the expected seconds are frames over 44100. For example, 44100 frames at 4 bytes a frame are
// 176400 bytes, one second.
TEST(Music, PositionIsBytesPlayedOverBytesPerSecond)
{
    const struct { const char* name; int frames; float seconds; } cases[] = {
        {"half a second", 22050, 0.5f},
        {"one second (176400 bytes)", 44100, 1.0f},
        {"two and a half seconds", 110250, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = use_disk_output(1);
        const std::string mp3 = mp3_fixture(44100, 2, c.frames);
        // Two channels of two-byte samples make 4 bytes a frame. The fixture's own decoded size is
        // checked first, so a wrong fixture fails here rather than in the player.
        ASSERT_EQ(reference_decode(mp3).size(), std::size_t(c.frames) * 4);

        EXPECT_EQ(music_load(mp3.c_str()), 1);
        // Loading alone does not move the position; only playing does.
        EXPECT_EQ(music_position(), 0.0f) << "silent until played";
        EXPECT_EQ(music_play(), 1);
        // Only the last reading is checked, and exactly as a float, so the position must end on
        // frames over 44100 with no drift. For example, 110250 / 44100 = 2.5.
        const std::vector<double> seen = watch_position([] { return double(music_position()); },
                                                        400, 20000);
        EXPECT_EQ(float(seen.back()), c.seconds);
        EXPECT_EQ(music_close(), 1);
    }
}

// The "bogus" driver fails the device before the file matters: its case passes a text file, yet
// reports music_no_output. The "dummy" driver opens without hardware, so the other cases fail on
// the file alone.
TEST(Music, LoadFailuresGiveTheMessageAndReleaseTheLibrary)
{
    const std::string missing = scratch_path("absent.mp3");
    const std::string text = scratch_path("text.mp3");
    write_file(text, Bytes(100, 'x'));
    const std::string good = mp3_fixture(44100, 2, 4410);

    const struct { const char* name; const char* driver; std::string path; std::string message; MusicFailure failure; }
        cases[] = {
            {"no output device", "bogus", text, "Can't initialize sound device!", music_no_output},
            {"missing soundtrack", "dummy", missing, "Can't play " + missing + "!", music_unplayable},
            {"not a soundtrack", "dummy", text, "Can't play " + text + "!", music_unplayable},
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SDL reads SDL_AUDIODRIVER when it starts its audio; the 1 overwrites the value left by
        // the previous case.
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        EXPECT_EQ(music_load(c.path.c_str()), 0);
        // The unplayable message puts the full path between "Can't play " and "!".
        EXPECT_EQ(music_error(), c.message);
        EXPECT_EQ(music_failure(), c.failure);
        // Nothing of the failed load is left: the next one starts from scratch and succeeds.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EXPECT_EQ(music_load(good.c_str()), 1) << music_error();
        EXPECT_STREQ(music_error(), "");
        EXPECT_EQ(music_failure(), music_ok);
        EXPECT_EQ(music_close(), 1);
    }
}

TEST(Music, APlayerMovesAndPausesTheSoundtrackInSeconds)
{
    const std::string out = use_disk_output(20);
    // 88200 frames, two seconds of sound.
    const std::string mp3 = mp3_fixture(44100, 2, 44100 * 2);
    ASSERT_EQ(music_load(mp3.c_str()), 1) << music_error();
    ASSERT_EQ(music_load_player_controls(), 1) << music_error();
    EXPECT_EQ(music_seek(1.25), 1);
    EXPECT_EQ(music_position(), 1.25f);
    // A seek before the start still succeeds and lands on 0.
    EXPECT_EQ(music_seek(-3.0), 1);
    EXPECT_EQ(music_position(), 0.0f) << "before the start is the start";

    EXPECT_EQ(music_seek(1.5), 1);
    EXPECT_EQ(music_play(), 1);
    ASSERT_TRUE(wait_until([] { return music_position() > 1.6f; }, 10000));
    EXPECT_EQ(music_pause(), 1);
    const float paused_at = music_position();
    // The soundtrack is two seconds long, so pausing must happen before its end for the pause to
    // be observed.
    EXPECT_LT(paused_at, 2.0f) << "the machine was too slow to pause in time";
    // The output goes on for a tenth of a second of silence; the soundtrack stays where it paused.
    ASSERT_TRUE(wait_for_output(out, kvlaudio_bytes_per_second / 10, 10000)) << "the output stopped";
    EXPECT_EQ(music_position(), paused_at);
    EXPECT_EQ(music_play(), 1);
    // Resuming plays on from the paused point to the end, 88200 / 44100 = 2.0 seconds exactly.
    EXPECT_EQ(float(watch_position([] { return double(music_position()); }, 400, 20000).back()), 2.0f);
    EXPECT_EQ(music_close(), 1);
}
