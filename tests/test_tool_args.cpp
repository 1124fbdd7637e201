// test_tool_args.cpp -- the tools' one command-line layer: commands, options anywhere, the
// mistakes it names, show times, and the two message forms.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "show/show_data.h"
#include "tool_args.h"

namespace {

const ToolSpec spec = {
    "kvl-x",
    {{"make", "OUT [IN...]", 1, -1, "Makes OUT.\n"}, {"show", "T", 1, 1}},
    {{"--force", ToolValue::none, "make"},
     {"--fps", ToolValue::text, "make show"},
     {"--package", ToolValue::path, nullptr},
     {"-o", ToolValue::path, nullptr}},
};

const ToolSpec no_commands = {"kvl-y", {}, {{"--stats", ToolValue::none, nullptr}}};

std::string parse(const ToolSpec& s, std::vector<std::string> words, ToolArgs* args)
{
    std::vector<char*> argv{const_cast<char*>("tool")};
    for (std::string& w : words) argv.push_back(w.data());
    return tool_args_parse(s, static_cast<int>(argv.size()), argv.data(), args);
}

}  // namespace

TEST(ToolArgs, OptionsGoAnywhereAndNumbersAreArguments)
{
    ToolArgs a;
    ASSERT_EQ(parse(spec, {"--package=p.dat", "make", "-1", "--force", "-", "--fps", "30", "--", "--x"}, &a), "");
    EXPECT_EQ(a.command, "make");
    EXPECT_EQ(a.positional, (std::vector<std::string>{"-1", "-", "--x"}));
    EXPECT_EQ(a.options, (std::map<std::string, std::string>{{"--package", "p.dat"}, {"--force", ""}, {"--fps", "30"}}));
    EXPECT_FALSE(a.help);

    // --help wins over any mistake, and keeps a command that was given.
    ASSERT_EQ(parse(spec, {"show", "--help", "--bogus"}, &a), "");
    EXPECT_TRUE(a.help);
    EXPECT_EQ(a.command, "show");
    ASSERT_EQ(parse(spec, {"-h"}, &a), "");
    EXPECT_TRUE(a.help);
    EXPECT_EQ(a.command, "");
}

TEST(ToolArgs, NamesTheFirstMistake)
{
    const struct {
        const ToolSpec*          spec;
        std::vector<std::string> words;
        const char*              message;
    } cases[] = {
        {&spec, {}, "no command given"},
        {&spec, {"--force"}, "no command given"},
        {&spec, {"film", "x"}, "unknown command \"film\""},
        {&spec, {"make", "x", "--volume", "3"}, "unknown option \"--volume\""},
        {&spec, {"show", "1", "--force"}, "--force belongs to make"},
        {&spec, {"show", "1", "--force=yes"}, "--force takes no value"},
        {&spec, {"show", "1", "--fps"}, "--fps needs a value"},
        {&spec, {"show", "1", "--package"}, "--package needs a path"},
        {&spec, {"show", "1", "--package="}, "--package needs a path"},
        {&spec, {"show"}, "missing arguments; usage: kvl-x show T"},
        {&spec, {"show", "1", "2"}, "too many arguments; usage: kvl-x show T"},
        {&no_commands, {"--stats", "x"}, "unexpected argument \"x\""},
    };
    for (const auto& c : cases) {
        ToolArgs a;
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(parse(*c.spec, c.words, &a), c.message);
    }
    const ToolSpec three = {"kvl-z", {{"a", "", 0, 0}}, {{"--f", ToolValue::none, "b c d"}}};
    ToolArgs a;
    EXPECT_EQ(parse(three, {"a", "--f"}, &a), "--f belongs to b, c and d");
}

TEST(ToolArgs, ShowTimesAsTheShowHoldsItsClock)
{
    const std::string range = "T must be a show time from 0 to 169.95 seconds";
    const std::string short_range = "T must be a show time from 0 to 95.5 seconds";
    const struct {
        const char* text;
        float       show_end;
        ToolTimeEnd end;
        const char* message;   // empty: accepted as value
        double      value;
    } cases[] = {
        {"0", show_end_time, ToolTimeEnd::refused, "", 0.0},
        {"96.5", show_end_time, ToolTimeEnd::refused, "", 96.5},
        {"169.95", show_end_time, ToolTimeEnd::refused, "", 169.95},   // the end itself, as a 32-bit float holds it
        {"169.96", show_end_time, ToolTimeEnd::refused, range.c_str(), 0.0},
        {"-0.001", show_end_time, ToolTimeEnd::refused, range.c_str(), 0.0},
        {"1e300", show_end_time, ToolTimeEnd::refused, range.c_str(), 0.0},
        {"-1e300", show_end_time, ToolTimeEnd::clamped, range.c_str(), 0.0},
        {"200", show_end_time, ToolTimeEnd::clamped, "", double(show_end_time)},
        {"1e300", show_end_time, ToolTimeEnd::clamped, "", double(show_end_time)},
        {"12s", show_end_time, ToolTimeEnd::refused, "T must be a number, not '12s'", 0.0},
        {"nan", show_end_time, ToolTimeEnd::refused, "T must be a number, not 'nan'", 0.0},
        {"", show_end_time, ToolTimeEnd::refused, "T must be a number, not ''", 0.0},
        // Another package's show ends where its running order says.
        {"95.5", 95.5f, ToolTimeEnd::refused, "", 95.5},
        {"95.51", 95.5f, ToolTimeEnd::refused, short_range.c_str(), 0.0},
        {"169.95", 95.5f, ToolTimeEnd::clamped, "", 95.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1.0;
        EXPECT_EQ(tool_args_show_time(c.text, "T", c.show_end, c.end, &v), c.message);
        if (!*c.message) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(ToolArgs, UsageErrorsAndFailuresInTheirForms)
{
    ToolArgs a;
    parse(spec, {"show", "1"}, &a);   // makes kvl-x the name in the messages
    testing::internal::CaptureStderr();
    EXPECT_EQ(usage_error("--fps belongs to make"), tool_exit_usage);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kvl-x: --fps belongs to make\nTry 'kvl-x --help'.\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fail("Can't write \"a\": No space left on device"), tool_exit_failure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kvl-x: Can't write \"a\": No space left on device\n");
}

TEST(ToolArgs, StartReportsTheMistakeOrPrintsTheHelp)
{
    const struct {
        std::vector<std::string> words;
        int                      status;
        const char*              out;
        const char*              err;
    } cases[] = {
        {{"show", "1"}, -1, "", ""},
        {{"show"}, tool_exit_usage, "", "kvl-x: missing arguments; usage: kvl-x show T\nTry 'kvl-x --help'.\n"},
        {{"--help"}, tool_exit_ok, "the tool's help\n", ""},
        {{"show", "-h"}, tool_exit_ok, "the tool's help\n", ""},   // show has no help of its own
        {{"make", "--help"}, tool_exit_ok, "usage: kvl-x make OUT [IN...]\n\nMakes OUT.\n", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.words;
        std::vector<char*> argv{const_cast<char*>("tool")};
        for (std::string& w : words) argv.push_back(w.data());
        ToolArgs a;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = tool_args_start(spec, "the tool's help\n", static_cast<int>(argv.size()), argv.data(), &a);
        const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
}
