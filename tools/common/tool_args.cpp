// tool_args.cpp -- reading a tool's command line.
#include "tool_args.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

std::string tool_args_parse(int argc, char** argv, const std::vector<std::string>& commands,
                            const std::vector<ToolOption>& options, ToolArgs* out)
{
    *out = ToolArgs{};
    int first = 1;
    if (!commands.empty()) {
        if (argc < 2) return "no command given";
        out->command = argv[1];
        if (out->command == "--help" || out->command == "-h") {
            out->help = true;
            return {};
        }
        if (std::find(commands.begin(), commands.end(), out->command) == commands.end())
            return "unknown command \"" + out->command + "\"";
        first = 2;
    }
    bool options_done = false;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
            out->positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            out->help = true;
            continue;
        }
        const auto o = std::find_if(options.begin(), options.end(), [&](const ToolOption& t) {
            return arg == t.name && (!t.command || out->command == t.command);
        });
        if (o == options.end()) return "unknown option \"" + arg + "\"";
        if (o->takes_value && i + 1 >= argc) return arg + " needs a value";
        out->options[arg] = o->takes_value ? argv[++i] : "";
    }
    return {};
}

int tool_args_number(const std::string& text, double* value)
{
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0 || errno == ERANGE || !std::isfinite(v))
        return 0;
    *value = v;
    return 1;
}
