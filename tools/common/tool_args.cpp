// tool_args.cpp -- reading a tool's command line and show times; the tools' messages.
#include "tool_args.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "show/running_order.h"
#include "tool_message.h"

namespace {

// The tool's name in its messages, set by tool_args_parse.
std::string g_tool = "kvl";

// A word that begins with '-' but reads as a number is an argument (a time or a frame), so that
// "-1" is refused as a value rather than as an unknown option.
bool negative_number(const std::string& a)
{
    // Anything of at least two characters whose second is a digit or a point counts, so "-1" and
    // "-.5" are arguments, while "--x" (second character '-') and "-" alone (one character) are
    // not.
    return a.size() > 1 && a[0] == '-' && (std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.');
}

// Splits on any run of whitespace, so null-free text such as "dump compile" gives two words and
// blank text gives none.
std::vector<std::string> words_of(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A null list means the option belongs to every command; otherwise the command must equal one of
// its words exactly, so "build" does not belong to "dump compile".
bool belongs(const ToolOption& o, const std::string& command)
{
    if (!o.commands) return true;
    const std::vector<std::string> commands = words_of(o.commands);
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& words)
{
    // Each word but the first is preceded by " and " when it is the last and by ", " otherwise:
    // for {"a", "b", "c"} that is "", ", ", " and ", giving "a, b and c"; no words give "".
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

}  // namespace

// The tool's name is set first so that usage_error and tool_note carry it even when parsing fails.
// Every argument is read even after a mistake, so --help anywhere still wins, and only the first
// mistake is kept.
std::string tool_args_parse(const ToolSpec& spec, int argc, char** argv, ToolArgs* out)
{
    g_tool = spec.name;
    *out = ToolArgs{};
    std::string wrong;   // the first mistake
    const auto mistake = [&](const std::string& m) {
        if (wrong.empty()) wrong = m;
    };
    std::vector<std::string> words;        // the arguments in order, the command first
    // Options may come before the command ("kvl-ani -o x dump f"), so which command they belong to
    // can only be checked after all words are read.
    std::vector<const ToolOption*> given;  // checked against the command once it is known
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // After "--", and for an empty word, "-", a negative number or a word not starting with
        // '-', the word is an argument in order; the first of them is taken as the command.
        if (options_done || a.empty() || a[0] != '-' || a == "-" || negative_number(a)) {
            words.push_back(a);
            continue;
        }
        if (a == "--") {
            options_done = true;
            continue;
        }
        // The help switches are not in spec.options; they are taken before the lookup so that no
        // tool has to list them.
        if (a == "--help" || a == "-h") {
            out->help = true;
            continue;
        }
        std::string value;
        bool value_attached = false;
        // Only a long option splits at '=': "--order=a.json" gives name "--order" and value
        // "a.json", "--order=" an empty attached value, while "-o=x" stays whole and is then an
        // unknown option.
        if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a.resize(eq);
            value_attached = true;
        }
        const auto o = std::find_if(spec.options.begin(), spec.options.end(),
                                    [&](const ToolOption& t) { return a == t.name; });
        if (o == spec.options.end()) {
            mistake("unknown option " + tool_quote(a));
            continue;
        }
        // A switch given a value is still recorded, as "" or the text after '='; only the first
        // mistake matters.
        if (o->value == ToolValue::none) {
            if (value_attached) mistake(a + " takes no value");
        } else if (!value_attached) {
            // The next word is taken whatever it looks like, so "-o -" and "--fps -1" give the
            // values "-" and "-1". At the end of argv the option is not recorded at all.
            if (i + 1 >= argc) {
                mistake(a + (o->value == ToolValue::path ? " needs a path" : " needs a value"));
                continue;
            }
            value = argv[++i];
        }
        // Catches both "--package=" and an empty next word such as "--package ''".
        if (o->value == ToolValue::path && value.empty()) mistake(a + " needs a path");
        // A repeated option keeps its last value in the map, while given holds it once per use.
        out->options[a] = value;
        given.push_back(&*o);
    }

    // positional is still filled, but any word is a mistake for a tool without commands.
    if (spec.commands.empty()) {
        out->positional = words;
        if (!words.empty()) mistake("unexpected argument " + tool_quote(words[0]));
    } else if (words.empty()) {
        mistake("no command given");
    } else {
        // The command must be the first word; the remaining words, in order, are its arguments.
        const auto c = std::find_if(spec.commands.begin(), spec.commands.end(),
                                    [&](const ToolCommand& t) { return words[0] == t.name; });
        if (c == spec.commands.end()) {
            mistake("unknown command " + tool_quote(words[0]));
        } else {
            out->command = c->name;
            out->positional.assign(words.begin() + 1, words.end());
            for (const ToolOption* o : given)
                if (!belongs(*o, c->name)) mistake(std::string(o->name) + " belongs to " + listed(words_of(o->commands)));
            // With dump's limits of 1 and 1, "dump a b" gives n = 2 and "too many arguments", and
            // "dump" alone gives n = 0 and "missing arguments".
            const int n = static_cast<int>(out->positional.size());
            const std::string usage = std::string("; usage: ") + spec.name + " " + c->name + " " + c->usage;
            if (n < c->min_args) mistake("missing arguments" + usage);
            if (c->max_args >= 0 && n > c->max_args) mistake("too many arguments" + usage);
        }
    }
    // With help set the mistake is dropped, but out keeps what was read, including the command
    // when it was known.
    return out->help ? std::string() : wrong;
}

// Returns -1 when the tool should go on, tool_exit_usage after a usage message, and tool_exit_ok
// after printing help; callers go on only when the status is negative.
int tool_args_start(const ToolSpec& spec, const std::string& help, int argc, char** argv, ToolArgs* out)
{
    const std::string wrong = tool_args_parse(spec, argc, argv, out);
    if (!wrong.empty()) return usage_error(wrong);
    if (!out->help) return -1;
    const auto c = std::find_if(spec.commands.begin(), spec.commands.end(),
                                [&](const ToolCommand& t) { return out->command == t.name; });
    // The command's own text is used only when the command was known and has help; an unknown or
    // absent command, or one without help, prints the tool's text as it is.
    if (c != spec.commands.end() && !c->help.empty())
        std::printf("usage: %s %s %s\n\n%s", spec.name, c->name, c->usage, c->help.c_str());
    else
        std::fputs(help.c_str(), stdout);
    return tool_exit_ok;
}

int usage_error(const std::string& message)
{
    // Before tool_args_parse has run, messages carry the default name "kvl".
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", g_tool.c_str(), message.c_str(), g_tool.c_str());
    return tool_exit_usage;
}

int fail(const std::string& message)
{
    tool_note(message);
    return tool_exit_failure;
}

void tool_note(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", g_tool.c_str(), message.c_str());
}

// errno is cleared first because strtod only sets it on failure. Refused are empty text, trailing
// characters ("12s"), a result out of range, and "inf" or "nan", which strtod reads but isfinite
// rejects; *value is left untouched on any refusal.
std::string tool_args_number(const std::string& text, const std::string& what, double* value)
{
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0 || errno == ERANGE || !std::isfinite(v))
        return what + " must be a number, not '" + text + "'";
    *value = v;
    return {};
}

// The text is first read as a double by tool_args_number, so its message for a non-number comes
// first.
std::string tool_args_show_time(const std::string& text, const std::string& what, float end, ToolTimeEnd mode,
                                double* value)
{
    double v = 0.0;
    if (std::string wrong = tool_args_number(text, what, &v); !wrong.empty()) return wrong;
    // Judged as the show's clock holds it; a number far outside the show is brought near it
    // first, keeping its verdict, so that the narrowing is defined.
    const float t = static_cast<float>(std::clamp(v, -1.0, 2.0 * end + 1.0));
    // Comparing as floats lets "169.95" pass when end is 169.95, because the double narrows to the
    // same float as end; !(t >= 0) refuses every negative time.
    if (!(t >= 0.0f) || (mode == ToolTimeEnd::refused && t > end))
        return what + " must be a show time from 0 to " + running_order_number(end) + " seconds";
    *value = t > end ? static_cast<double>(end) : v;
    return {};
}
