// test_show_open.cpp -- the one start-up of every front end: each failure with its reason and the
// show's message, what a failure leaves open, and a player going on without its soundtrack. Runs
// beside the audio library, as the show finds it, on the memory display.
#include <cstdlib>

#include "audio_fixtures.h"
#include "display/display_memory.h"
#include "show/show.h"

namespace {

// Opens the show with package and music (null: none) under the sound driver; the reason, the
// message and the detail it gave. The show is closed again.
struct Opened {
    int        ok;
    ShowError  error;
};

Opened open_show(const std::string& package, const char* music, const char* driver)
{
    setenv("SDL_AUDIODRIVER", driver, 1);
    ShowState show;
    ShowSettings settings;
    settings.package = package.c_str();
    settings.music = music;
    Opened o;
    o.ok = show_open(&show, settings, &o.error);
    show_close(&show);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return o;
}

}  // namespace

TEST(ShowOpen, EachFailureComesWithItsReasonAndTheShowsMessage)
{
    const std::string good = fixture_path("show.dat");
    write_file(good, package_bytes(show_entries()));
    FixtureEntries without_baba4 = show_entries();
    std::erase_if(without_baba4, [](const Entry& e) { return e.name == "baba4.ani"; });
    const std::string lacking = fixture_path("lacking.dat");
    write_file(lacking, package_bytes(without_baba4));
    const std::string text = scratch_path("text.mp3");
    write_file(text, Bytes(100, 'x'));
    const std::string missing = scratch_path("absent.mp3");
    const std::string mp3 = mp3_fixture(44100, 2, 4410);
    ASSERT_EQ(package_open(mp3.c_str()), 0);
    const std::string not_package = package_error();
    ASSERT_EQ(not_package.rfind("not a package file: ", 0), 0u) << not_package;

    const struct {
        const char* name;
        std::string package;
        const char* music;
        const char* driver;
        ShowReason  reason;
        std::string message;
        std::string detail;
    } cases[] = {
        {"all there", good, mp3.c_str(), "dummy", show_ok, "", ""},
        {"no soundtrack asked for", good, nullptr, "bogus", show_ok, "", ""},
        {"no package", "/nonexistent/kvl.dat", mp3.c_str(), "dummy", show_package_missing,
         "Can't open /nonexistent/kvl.dat!", "file not found"},
        {"a soundtrack for a package", mp3, mp3.c_str(), "dummy", show_package_damaged,
         "Can't open " + mp3 + " (" + not_package + ")!", not_package},
        {"an animation missing", lacking, mp3.c_str(), "dummy", show_animation_unloadable,
         "Can't load baba4.ani (not in the package)!", "not in the package"},
        {"no sound output", good, mp3.c_str(), "bogus", show_sound_device, "Can't initialize sound device!", ""},
        {"no soundtrack", good, missing.c_str(), "dummy", show_soundtrack_missing, "Can't play " + missing + "!",
         "No such file or directory"},
        {"not an MP3", good, text.c_str(), "dummy", show_soundtrack_not_mp3, "Can't play " + text + "!", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened o = open_show(c.package, c.music, c.driver);
        EXPECT_EQ(o.ok, c.reason == show_ok ? 1 : 0);
        EXPECT_EQ(o.error.reason, c.reason);
        EXPECT_EQ(o.error.message, c.message);
        EXPECT_EQ(o.error.detail, c.detail);
        EXPECT_EQ(show_reason_is_sound(o.error.reason),
                  c.reason == show_sound_device || c.reason == show_soundtrack_missing ||
                      c.reason == show_soundtrack_not_mp3);
    }
}

// kvl-play's way: the soundtrack fails, the package is loaded all the same, the display opens and
// the passes run silent.
TEST(ShowOpen, AFrontEndThatCanGoOnWithoutSoundDoes)
{
    const std::string good = fixture_path("show.dat");
    write_file(good, package_bytes(show_entries()));
    const std::string missing = scratch_path("absent.mp3");
    ShowState show;
    ShowSettings settings;
    settings.package = good.c_str();
    settings.music = missing.c_str();
    settings.music_controls = true;
    ShowError error;
    ASSERT_EQ(show_open(&show, settings, &error), 0);
    ASSERT_EQ(error.reason, show_soundtrack_missing);
    EXPECT_FALSE(show.music);
    ASSERT_EQ(show.animations.size(), std::size_t(show_animation_count));
    DisplaySettings display;
    display.caption = "kvl-play: show.dat";
    ASSERT_EQ(show_open_display(&show, display, &error), 1) << error.message;
    EXPECT_EQ(error.reason, show_ok);
    EXPECT_STREQ(display_memory_record().settings.caption, "kvl-play: show.dat");
    show_pass(&show, 19.0f);
    EXPECT_EQ(show.drawn, show.animations[1]);
    EXPECT_EQ(display_memory_record().presents, 1);
    show_close(&show);
    EXPECT_EQ(display_memory_record().open, 0);
}
