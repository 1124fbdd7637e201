// test_audio.cpp -- the audio library loaded as the show loads it: streams, the bytes reaching the
// output, resampling, and its failures.
#include <algorithm>
#include <dlfcn.h>
#include <sys/stat.h>

#include <SDL.h>

#include "audio_fixtures.h"
#include "sound/audio/kvlaudio.h"

namespace {

constexpr std::uint32_t no_position = 0xFFFFFFFFu;

class Audio : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib_ = dlopen(KVL_BIN_DIR "/libkvlaudio.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib_, nullptr) << dlerror();
        look_up(error_code, "BASS_ErrorGetCode");
        look_up(init, "BASS_Init");
        look_up(release, "BASS_Free");
        look_up(start, "BASS_Start");
        look_up(create, "BASS_StreamCreateFile");
        look_up(play, "BASS_StreamPlay");
        look_up(position, "BASS_ChannelGetPosition");
        look_up(seek, "BASS_ChannelSetPosition");
        look_up(pause, "BASS_ChannelPause");
    }
    void TearDown() override
    {
        if (release)
            release();
        if (lib_)
            dlclose(lib_);
    }

    // Opens the default output at 44100 Hz and lets it run.
    void open_output()
    {
        ASSERT_EQ(init(-1, 44100, 0, nullptr), 1) << "error " << error_code();
        ASSERT_EQ(start(), 1);
    }

    // Plays the stream to its end; returns every position seen on the way.
    std::vector<double> play_to_end(std::uint32_t stream, int limit_ms = 20000)
    {
        EXPECT_EQ(play(stream, 0, 0), 1) << "error " << error_code();
        return watch_position([&] { return double(position(stream)); }, 400, limit_ms);
    }

    BassErrorGetCodeFn       error_code = nullptr;
    BassInitFn               init = nullptr;
    BassFreeFn               release = nullptr;
    BassStartFn              start = nullptr;
    BassStreamCreateFileFn   create = nullptr;
    BassStreamPlayFn         play = nullptr;
    BassChannelGetPositionFn position = nullptr;
    BassChannelSetPositionFn seek = nullptr;
    BassChannelPauseFn       pause = nullptr;

private:
    template <typename Fn>
    void look_up(Fn& fn, const char* name)
    {
        fn = reinterpret_cast<Fn>(dlsym(lib_, name));
        ASSERT_NE(fn, nullptr) << name;
    }
    void* lib_ = nullptr;
};

// 16-bit samples of one channel of interleaved stereo bytes.
std::vector<int> channel(const Bytes& stereo, int which)
{
    std::vector<int> out;
    for (std::size_t i = 2 * std::size_t(which); i + 1 < stereo.size(); i += 4)
        out.push_back(static_cast<std::int16_t>(stereo[i] | (stereo[i + 1] << 8)));
    return out;
}

// Pitch of a tone at 44100 frames per second, from its rising zero crossings over whole periods.
double pitch(const std::vector<int>& s)
{
    std::size_t first = 0, last = 0, count = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (count++ == 0)
                first = i;
            last = i;
        }
    return count < 2 ? 0.0 : double(count - 1) * 44100.0 / double(last - first);
}

// The whole frames from the first that is not silent to the last: the sound with the silence
// around it cut off.
Bytes sound_only(const Bytes& b)
{
    std::size_t first = 0, end = b.size() & ~std::size_t(3);
    while (first < end && b[first] == 0)
        ++first;
    while (end > first && b[end - 1] == 0)
        --end;
    first &= ~std::size_t(3);
    end = (end + 3) & ~std::size_t(3);
    return Bytes(b.begin() + std::ptrdiff_t(first), b.begin() + std::ptrdiff_t(end));
}

}  // namespace

TEST_F(Audio, RefusesMissingUnreadableAndNonMp3Files)
{
    open_output();
    const std::string missing = scratch_path("absent.mp3");
    const std::string folder = scratch_path("folder.mp3");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string empty = scratch_path("empty.mp3");
    write_file(empty, {});
    const std::string text = scratch_path("text.mp3");
    const std::string words = "This is not a soundtrack.\n";
    write_file(text, Bytes(words.begin(), words.end()));
    const std::string picture = scratch_path("picture.mp3");
    write_file(picture, pcx_picture(40, 30, Bytes(1200, 7)));
    const std::string zeros = scratch_path("zeros.mp3");
    write_file(zeros, Bytes(65536, 0));
    // A soundtrack cut short so early that only its tag, or part of it, is left.
    const std::string tag_only = scratch_path("tag-only.mp3");
    write_file(tag_only, kvlmedia::id3v2_tag(100000));
    const std::string tag_cut = scratch_path("tag-cut.mp3");
    Bytes tagged = kvlmedia::joined({kvlmedia::id3v2_tag(100000), tone_mp3(tone(44100, 2, 44100, 440, 660), 44100, 2)});
    tagged.resize(50000);
    write_file(tag_cut, tagged);

    const struct { const char* name; std::string path; int error; } cases[] = {
        {"missing", missing, kvlaudio_error_file_open},
        {"folder", folder, kvlaudio_error_not_mp3},
        {"empty", empty, kvlaudio_error_not_mp3},
        {"text", text, kvlaudio_error_not_mp3},
        {"pcx picture", picture, kvlaudio_error_not_mp3},
        {"zeros", zeros, kvlaudio_error_not_mp3},
        {"only an ID3 tag", tag_only, kvlaudio_error_not_mp3},
        {"cut inside its ID3 tag", tag_cut, kvlaudio_error_not_mp3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(create(0, c.path.c_str(), 0, 0, 0), 0u);
        EXPECT_EQ(error_code(), c.error);
    }
    // The refusals left nothing behind: a real MP3 still gets the one stream.
    const std::string good = mp3_fixture(44100, 2, 4410);
    EXPECT_NE(create(0, good.c_str(), 0, 0, 0), 0u);
}

// Longer than the decoder's ring, so the ring wraps while the output reads it.
TEST_F(Audio, OutputReceivesExactlyTheDecodedBytes)
{
    const std::string out = use_disk_output(5);
    const std::string mp3 = mp3_fixture(44100, 2, 44100 * 4 + 1234);
    const Bytes expected = reference_decode(mp3);
    ASSERT_EQ(expected.size(), (44100u * 4 + 1234) * 4);

    open_output();
    const std::uint32_t stream = create(0, mp3.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << "error " << error_code();
    // A tenth of a second of the output running, all of it silence, and the stream still at 0.
    ASSERT_TRUE(wait_for_output(out, kvlaudio_bytes_per_second / 10, 10000)) << "the output does not run";
    EXPECT_EQ(position(stream), 0u) << "sound before play";
    const Bytes before_play = read_file(out);
    EXPECT_TRUE(std::all_of(before_play.begin(), before_play.end(), [](std::uint8_t b) { return b == 0; }))
        << "sound before play";

    const std::vector<double> seen = play_to_end(stream);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Four seconds of sound take about 0.9 s here: even a busy machine looks in a few times.
    EXPECT_GT(seen.size(), 4u) << "the position should grow as the sound plays";
    EXPECT_EQ(seen.back(), double(expected.size()));
    EXPECT_EQ(release(), 1);

    const Bytes written = from_first_sound(read_file(out));
    const Bytes sound = from_first_sound(expected);
    ASSERT_GE(written.size(), sound.size());
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), written.begin()))
        << "first difference at byte "
        << std::mismatch(sound.begin(), sound.end(), written.begin()).first - sound.begin();
    EXPECT_TRUE(std::all_of(written.begin() + std::ptrdiff_t(sound.size()), written.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << "only silence may follow the sound";
}

TEST_F(Audio, OtherRatesAndMonoComeOutAsStereoAt44100)
{
    const struct { const char* name; int rate, channels; double left_hz, right_hz; } cases[] = {
        {"48 kHz mono", 48000, 1, 1000, 1000},
        {"22.05 kHz stereo", 22050, 2, 500, 750},
        {"32 kHz mono", 32000, 1, 700, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = c.rate * 3 / 2;
        const std::string out = use_disk_output(1);
        const std::string mp3 = mp3_fixture(c.rate, c.channels, frames, c.left_hz, c.right_hz);
        open_output();
        const std::uint32_t stream = create(0, mp3.c_str(), 0, 0, 0);
        ASSERT_NE(stream, 0u) << "error " << error_code();
        const double played = play_to_end(stream).back();
        release();

        EXPECT_NEAR(played, 1.5 * kvlaudio_bytes_per_second, 0.005 * 1.5 * kvlaudio_bytes_per_second);
        const Bytes sound = from_first_sound(read_file(out));
        const std::vector<int> left = channel(sound, 0), right = channel(sound, 1);
        EXPECT_NEAR(pitch(left), c.left_hz, c.left_hz * 0.01);
        EXPECT_NEAR(pitch(right), c.right_hz, c.right_hz * 0.01);
        if (c.channels == 1) {
            EXPECT_EQ(left, right) << "mono goes to both channels alike";
        }
    }
}

TEST_F(Audio, PlaysWhatItCanOfASoundtrackDamagedInTheMiddle)
{
    using kvlmedia::joined;
    // Parts of one second, each of its own pitch: the first and the last part's pitches show that
    // the damage was neither played as sound nor an end to the playing.
    const auto part = [](int rate, int channels, double left_hz, double right_hz) {
        return tone_mp3(tone(rate, channels, rate, left_hz, right_hz), rate, channels);
    };
    const Bytes a = part(44100, 2, 440, 660);
    const Bytes b = part(44100, 2, 880, 1320);
    Bytes cut_a = a;
    cut_a.resize(a.size() * 6 / 10 + 77);  // inside a frame

    // Each part after the first adds its encoder's delay and padding (about 0.05 s); junk adds
    // what its chance frame headers decode to.
    const struct {
        const char* name;
        Bytes       file;
        double      min_seconds, max_seconds;
        double      last_left_hz, last_right_hz;
    } cases[] = {
        {"cut short inside a frame", cut_a, 0.5, 0.65, 440, 660},
        {"junk spliced in, cutting a frame", joined({cut_a, kvlmedia::junk(16384, 7), b}), 1.55, 2.0, 880, 1320},
        {"a hole of zeros between parts", joined({a, Bytes(65536, 0), b}), 1.95, 2.15, 880, 1320},
        {"a 22.05 kHz part", joined({a, part(22050, 2, 500, 750)}), 1.95, 2.15, 500, 750},
        {"a 48 kHz part", joined({a, part(48000, 2, 600, 900)}), 1.95, 2.15, 600, 900},
        {"a mono part", joined({a, part(44100, 1, 700, 700), b}), 2.95, 3.2, 880, 1320},
        {"ends with a mono part", joined({a, part(44100, 1, 700, 700)}), 1.95, 2.15, 700, 700},
        {"a 4 MB ID3 tag first", joined({kvlmedia::id3v2_tag(4 << 20), a}), 0.99, 1.01, 440, 660},
        {"a 1 MB ID3 tag between parts", joined({a, kvlmedia::id3v2_tag(1 << 20), b}), 1.95, 2.15, 880, 1320},
    };
    const std::size_t window = kvlaudio_bytes_per_second / 4, tail = kvlaudio_bytes_per_second / 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = use_disk_output(1);
        const std::string mp3 = scratch_path("damaged.mp3");
        write_file(mp3, c.file);
        open_output();
        const std::uint32_t stream = create(0, mp3.c_str(), 0, 0, 0);
        ASSERT_NE(stream, 0u) << "error " << error_code();
        const double played = play_to_end(stream).back() / kvlaudio_bytes_per_second;
        release();

        EXPECT_GE(played, c.min_seconds);
        EXPECT_LE(played, c.max_seconds);
        // The last part's tone short of its last tenth of a second, where a part that is not the
        // first ends in its encoder's padding.
        const Bytes sound = sound_only(read_file(out));
        ASSERT_GE(sound.size(), window + tail);
        const Bytes first(sound.begin(), sound.begin() + std::ptrdiff_t(window));
        const Bytes last(sound.end() - std::ptrdiff_t(window + tail), sound.end() - std::ptrdiff_t(tail));
        EXPECT_NEAR(pitch(channel(first, 0)), 440, 440 * 0.01);
        EXPECT_NEAR(pitch(channel(first, 1)), 660, 660 * 0.01);
        EXPECT_NEAR(pitch(channel(last, 0)), c.last_left_hz, c.last_left_hz * 0.01);
        EXPECT_NEAR(pitch(channel(last, 1)), c.last_right_hz, c.last_right_hz * 0.01);
    }
}

// The header frame of a 22.05 kHz soundtrack (resampled, so libmpg123 counts its frames out one
// by one to find the end) damaged to claim four billion frames: the stream is made at once and
// plays the second that is there. Trusting the count held the stream's creation for over 30 s.
TEST_F(Audio, IgnoresAFrameCountTheDataCannotHold)
{
    Bytes mp3 = tone_mp3(tone(22050, 2, 22050, 500, 750), 22050, 2);
    const std::string info = "Info";
    const auto at = std::search(mp3.begin(), mp3.begin() + 200, info.begin(), info.end()) - mp3.begin();
    ASSERT_LT(at, 200) << "no header frame";
    ASSERT_EQ(mp3[std::size_t(at) + 7] & 1, 1) << "the header frame holds no frame count";
    for (int i = 8; i < 12; ++i) mp3[std::size_t(at + i)] = 0xFF;
    const std::string path = scratch_path("claims-billions.mp3");
    write_file(path, mp3);

    use_disk_output(1);
    open_output();
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t stream = create(0, path.c_str(), 0, 0, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(stream, 0u) << "error " << error_code();
    EXPECT_LT(seconds, 10.0) << "the stream's creation stalled";
    const double played = play_to_end(stream).back() / kvlaudio_bytes_per_second;
    EXPECT_GE(played, 1.0);
    EXPECT_LE(played, 1.1) << "the encoder's delay and padding, at most, come on top";
}

TEST_F(Audio, InitNeedsAnOutputAndTheDefaultDeviceAt44100)
{
    setenv("SDL_AUDIODRIVER", "bogus", 1);
    EXPECT_EQ(init(-1, 44100, 0, nullptr), 0);
    EXPECT_EQ(error_code(), kvlaudio_error_device);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const struct { const char* name; int device; std::uint32_t freq; int error; } refused[] = {
        {"another device", 2, 44100, kvlaudio_error_device},
        {"another rate", -1, 48000, kvlaudio_error_rate},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(init(c.device, c.freq, 0, nullptr), 0);
        EXPECT_EQ(error_code(), c.error);
    }
    EXPECT_EQ(init(-1, 44100, 0, nullptr), 1);
    EXPECT_EQ(init(-1, 44100, 0, nullptr), 0);
    EXPECT_EQ(error_code(), kvlaudio_error_already);
    EXPECT_EQ(release(), 1);
    EXPECT_EQ(init(-1, 44100, 0, nullptr), 1) << "after Free the output can be opened again";
}

TEST_F(Audio, RefusesWrongHandlesAndRestarts)
{
    const std::string mp3 = mp3_fixture(44100, 2, 4410);
    EXPECT_EQ(create(0, mp3.c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(error_code(), kvlaudio_error_init);

    open_output();
    const std::uint32_t stream = create(0, mp3.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(create(0, mp3.c_str(), 0, 0, 0), 0u) << "one stream at a time";
    EXPECT_EQ(error_code(), kvlaudio_error_already);
    EXPECT_EQ(play(stream + 1, 0, 0), 0);
    EXPECT_EQ(error_code(), kvlaudio_error_handle);
    EXPECT_EQ(position(stream + 1), no_position);
    EXPECT_EQ(play(stream, 1, 0), 0);
    EXPECT_EQ(error_code(), kvlaudio_error_parameter);
    EXPECT_EQ(play(stream, 0, 0), 1);

    release();
    EXPECT_EQ(position(stream), no_position) << "Free ends the stream";
    open_output();
    const std::uint32_t next = create(0, mp3.c_str(), 0, 0, 0);
    EXPECT_NE(next, 0u);
    EXPECT_NE(next, stream) << "a new stream never reuses an old handle";
}

TEST_F(Audio, PlaysAPartOfAFileOrOfMemory)
{
    const Bytes outer = tone_mp3(tone(44100, 2, 22050, 440, 660), 44100, 2);
    const Bytes inner = tone_mp3(tone(44100, 2, 8820, 880, 990), 44100, 2);
    const std::string inner_path = scratch_path("inner.mp3");
    write_file(inner_path, inner);
    const Bytes expected = reference_decode(inner_path);
    ASSERT_EQ(expected.size(), 8820u * 4);

    Bytes all = outer;
    all.insert(all.end(), inner.begin(), inner.end());
    all.insert(all.end(), outer.begin(), outer.end());
    const std::string all_path = scratch_path("all.mp3");
    write_file(all_path, all);

    const struct { const char* name; int mem; const void* file; } cases[] = {
        {"file", 0, all_path.c_str()},
        {"memory", 1, all.data()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use_disk_output(1);
        open_output();
        const std::uint32_t stream = create(c.mem, c.file, static_cast<std::uint32_t>(outer.size()),
                                            static_cast<std::uint32_t>(inner.size()), 0);
        ASSERT_NE(stream, 0u) << "error " << error_code();
        EXPECT_EQ(play_to_end(stream).back(), double(expected.size()));
        release();
    }
}

TEST_F(Audio, FreeAfterSdlHasShutDown)
{
    const std::string mp3 = mp3_fixture(44100, 2, 44100);
    open_output();
    const std::uint32_t stream = create(0, mp3.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_EQ(play(stream, 0, 0), 1);
    // The show's order: video starts after the output, and SDL is shut down before the library.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::vector<double> seen =
        watch_position([&] { return double(position(stream)); }, 1000, 150);
    EXPECT_GT(seen.back(), 0.0);
    SDL_Quit();
    EXPECT_EQ(release(), 1);

    open_output();
    const std::uint32_t again = create(0, mp3.c_str(), 0, 0, 0);
    ASSERT_NE(again, 0u) << "error " << error_code();
    EXPECT_EQ(play_to_end(again).back(), 44100.0 * 4);
}

// A player's moves: pause, move back or on, play again. The output receives the sound up to the
// pause, silence while paused, and then the sound from the new position on, byte for byte.
TEST_F(Audio, PauseHoldsThePositionAndPlayingGoesOnFromWhereItWasMoved)
{
    const std::string out = use_disk_output(10);
    const std::string mp3 = mp3_fixture(44100, 2, 44100 * 3);
    const Bytes expected = reference_decode(mp3);
    ASSERT_EQ(expected.size(), 44100u * 3 * 4);

    open_output();
    const std::uint32_t stream = create(0, mp3.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << "error " << error_code();
    ASSERT_EQ(play(stream, 0, 0), 1);
    ASSERT_TRUE(wait_until([&] { return position(stream) >= kvlaudio_bytes_per_second / 2; }, 10000));
    ASSERT_EQ(pause(stream), 1) << "error " << error_code();
    const std::uint32_t paused_at = position(stream);
    ASSERT_GE(paused_at, kvlaudio_bytes_per_second / 2);
    ASSERT_LT(paused_at, kvlaudio_bytes_per_second * 2) << "the machine was too slow to pause in time";
    ASSERT_TRUE(wait_for_output(out, kvlaudio_bytes_per_second / 10, 10000)) << "the output stopped";
    EXPECT_EQ(position(stream), paused_at) << "the output took more after the pause";

    // On to two seconds and a half frame: the position rounds down to a whole frame.
    const std::uint32_t to = 2 * kvlaudio_bytes_per_second;
    ASSERT_EQ(seek(stream, to + 2), 1) << "error " << error_code();
    EXPECT_EQ(position(stream), to);
    EXPECT_EQ(play_to_end(stream).back(), double(expected.size()));
    release();

    // The stream's own first bytes may be zeros, as the output's silence is: align on the sound.
    std::size_t lead = 0;
    while (lead < expected.size() && expected[lead] == 0)
        ++lead;
    const Bytes written = from_first_sound(read_file(out));
    ASSERT_GE(written.size(), paused_at - lead);
    EXPECT_TRUE(std::equal(expected.begin() + std::ptrdiff_t(lead), expected.begin() + paused_at, written.begin()))
        << "the sound before the pause";
    const Bytes after = from_first_sound(Bytes(written.begin() + std::ptrdiff_t(paused_at - lead), written.end()));
    const Bytes want = from_first_sound(Bytes(expected.begin() + to, expected.end()));
    ASSERT_GE(after.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), after.begin()))
        << "the sound after the move, first difference at byte "
        << std::mismatch(want.begin(), want.end(), after.begin()).first - want.begin();
}

TEST_F(Audio, MovingPastTheEndIsSilentAndBackPlaysAgain)
{
    const std::string mp3 = mp3_fixture(44100, 2, 22050);
    const double size = 22050.0 * 4;
    use_disk_output(1);
    open_output();
    const std::uint32_t stream = create(0, mp3.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << "error " << error_code();
    EXPECT_EQ(seek(stream + 1, 0), 0);
    EXPECT_EQ(error_code(), kvlaudio_error_handle);
    EXPECT_EQ(pause(stream + 1), 0);
    EXPECT_EQ(error_code(), kvlaudio_error_handle);
    EXPECT_EQ(pause(stream), 1) << "pausing a stream that does not play does nothing";

    // Played to its end, the decoder has stopped; moving back starts it again, more than once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(play_to_end(stream).back(), size);
        ASSERT_EQ(seek(stream, 0), 1);
        EXPECT_EQ(position(stream), 0u);
    }
    ASSERT_EQ(seek(stream, 10 * kvlaudio_bytes_per_second), 1);
    EXPECT_EQ(play_to_end(stream, 1000).back(), 10.0 * kvlaudio_bytes_per_second) << "past the end";
    ASSERT_EQ(seek(stream, kvlaudio_bytes_per_second / 4), 1);
    EXPECT_EQ(play_to_end(stream).back(), size);
}
