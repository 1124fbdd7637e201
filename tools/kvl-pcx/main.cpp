// main.cpp -- kvl-pcx: pictures between PNG and the show's PCX.
#include <cstdio>
#include <string>
#include <vector>

#include "input_file.h"
#include "output.h"
#include "picture_convert.h"
#include "png_read.h"
#include "tool_args.h"
#include "tool_message.h"

namespace {

// main builds the help from this text, then picture_options_help, then tool_help_end, in that
// order.
const char* const tool_help =
    "usage: kvl-pcx from-png IN.png OUT.pcx [--zero COLOUR] [--reduce | --dither]\n"
    "                        [--alpha-threshold N] [--force]\n"
    "       kvl-pcx to-png IN.pcx OUT.png [--force]\n"
    "\n"
    "from-png writes the 8-bit PCX picture the show reads. An indexed PNG keeps its indices and\n"
    "colours as they are (fewer than 256 colours are filled up with black). In an RGB or RGBA PNG\n"
    "pixels below the alpha threshold and pixels of the --zero colour get index 0, which the show\n"
    "never draws, the other colours indices 1 to 255 in the order they first appear; a picture of\n"
    "more than 255 colours needs --reduce.\n"
    "to-png writes an indexed PNG with all 256 colours and index 0 marked transparent.\n"
    "Either way the picture goes back with the same indices and colours (but a reduced one).\n"
    "\n"
    "  --zero COLOUR         the colour that is see-through, as #rrggbb or R,G,B (RGB pictures only)\n"
    "  --force               replace an existing file\n";

const char* const tool_help_end = "\nExit status: 0 done, 1 failed, 2 wrong usage.\n";

// Both commands take two positional arguments, which main reads as positional[0] (IN) and
// positional[1] (OUT). --force has no command named, while the other options name from-png.
const ToolSpec kvl_pcx = {
    "kvl-pcx",
    {{"from-png", "IN.png OUT.pcx [--zero COLOUR] [--reduce | --dither] [--alpha-threshold N] [--force]", 2, 2},
     {"to-png", "IN.pcx OUT.png [--force]", 2, 2}},
    {{"--force", ToolValue::none, nullptr},
     {"--zero", ToolValue::text, "from-png"},
     {"--reduce", ToolValue::none, "from-png"},
     {"--dither", ToolValue::none, "from-png"},
     {"--alpha-threshold", ToolValue::text, "from-png"}},
};

// "#rrggbb" or "R,G,B" with each part 0 to 255.
bool parse_colour(const std::string& text, PaletteEntry* out)
{
    unsigned r = 0, g = 0, b = 0;
    // This catches any character after the third number. Trailing text then makes sscanf return 4,
    // and the colour is refused.
    char end;
    // The hex form is exactly '#' plus six hex digits. The digit test starts at index 1 so that
    // the '#' itself is not tested.
    const bool hex = text.size() == 7 && text[0] == '#' &&
                     text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (hex) {
        // Six checked hex digits always fill all three %2x fields and cannot pass 255, so no range
        // test follows: "#ff8000" gives 255, 128, 0.
        std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
    } else if (text.find_first_not_of("0123456789,") != std::string::npos ||
               std::sscanf(text.c_str(), "%u,%u,%u%c", &r, &g, &b, &end) != 3 || r > 255 || g > 255 || b > 255) {
        // The decimal form must be digits and commas only, which rules out signs and spaces that
        // %u would accept. It must also read as exactly three numbers, each at most 255:
        // "255,128,0" passes, while "256,0,0" and "1,2,3," fail.
        return false;
    }
    *out = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 0};
    return true;
}

int write_output(const std::string& path, const std::vector<std::uint8_t>& data, bool force)
{
    std::string error;
    // force lets an existing file be replaced. A failed write becomes fail's status, carrying the
    // writer's message.
    return output_write_file(path, data.data(), data.size(), force, &error) ? tool_exit_ok : fail(error);
}

int from_png(const std::string& in, const std::string& out, const PaletteRules& rules, bool force)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_input_file(in, &bytes, &error)) return fail(error);
    PngPicture png;
    if (!png_read_bytes(bytes.data(), bytes.size(), &png, &error)) return fail("Can't read " + tool_quote(in) + ": " + error);
    // An indexed PNG already keeps index 0 as the see-through colour, so a --zero colour would
    // have nothing to act on. It is refused rather than ignored.
    if (png.indexed && rules.has_zero)
        return fail(tool_quote(in) + ": --zero is for RGB pictures; in an indexed one index 0 is the see-through colour");
    // Only one picture goes in, so outcome.pictures[0] below is the converted one.
    const PaletteOutcome outcome = pictures_onto_palette({{&png, in, false}}, 0, "its palette", rules);
    for (const std::string& p : outcome.problems) tool_note(p);
    // Any problem stops the run before anything is written. Notes are printed only when there were
    // no problems.
    if (!outcome.problems.empty()) return tool_exit_failure;
    for (const std::string& n : outcome.notes) tool_note(n);
    return write_output(out, picture_pcx_bytes(outcome.pictures[0]), force);
}

int to_png(const std::string& in, const std::string& out, bool force)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_input_file(in, &bytes, &error)) return fail(error);
    IndexedPicture picture;
    if (!picture_from_pcx(bytes.data(), bytes.size(), &picture, &error)) return fail("Can't read " + tool_quote(in) + ": " + error);
    const std::vector<std::uint8_t> png = picture_png_bytes(picture);
    // An empty result is taken as the encoder's failure, and nothing is written.
    if (png.empty()) return fail("Can't write " + tool_quote(out) + ": the PNG encoder failed");
    return write_output(out, png, force);
}

}  // namespace

int main(int argc, char** argv)
{
    // This is set up before any file is written, for both commands.
    output_clean_up_on_signals();
    ToolArgs args;
    const std::string help = std::string(tool_help) + picture_options_help + tool_help_end;
    // A status of 0 or more ends the run with that status. Only a negative one lets the conversion
    // go on.
    if (const int status = tool_args_start(kvl_pcx, help, argc, argv, &args); status >= 0)
        return status;
    PaletteRules rules;
    if (args.options.count("--zero")) {
        if (!parse_colour(args.options["--zero"], &rules.zero))
            return usage_error("--zero needs a colour as #rrggbb or R,G,B");
        rules.has_zero = true;
    }
    if (args.options.count("--alpha-threshold") &&
        !picture_alpha_threshold_read(args.options["--alpha-threshold"], &rules.alpha_threshold))
        return usage_error("--alpha-threshold needs a whole number from 0 to 255");
    rules.dither = args.options.count("--dither") > 0;
    // --dither also sets reduce, so rules.reduce is true when either option is given.
    rules.reduce = rules.dither || args.options.count("--reduce") > 0;
    const bool force = args.options.count("--force") > 0;
    const std::string& in = args.positional[0];
    const std::string& out = args.positional[1];
    // The spec has only these two commands, so any command that is not from-png is to-png.
    return args.command == "from-png" ? from_png(in, out, rules, force) : to_png(in, out, force);
}
