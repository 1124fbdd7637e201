// tool_args.h -- the command line of a tool made of commands: "TOOL COMMAND ARGS... OPTIONS...",
// with options anywhere after the command, "--" ending them and "-" an argument.
#pragma once
#include <map>
#include <string>
#include <vector>

// Exit statuses of the tools.
constexpr int tool_exit_ok = 0;
constexpr int tool_exit_failure = 1;
constexpr int tool_exit_usage = 2;

struct ToolOption {
    const char* name;          // "--force", "-o"
    bool        takes_value;
    const char* command;       // the one command it belongs to; null: every command
};

struct ToolArgs {
    std::string                        command;
    std::vector<std::string>           positional;
    std::map<std::string, std::string> options;   // by name; "" for options without a value
    bool                               help = false;   // --help or -h anywhere
};

// Reads argv[1] on as a command of commands with the options given. Empty, or the message of a
// usage error ("no command given", "unknown option \"--x\"", ...). With no commands at all, the
// tool has none: every word from argv[1] on is an option or an argument, and command stays empty.
std::string tool_args_parse(int argc, char** argv, const std::vector<std::string>& commands,
                            const std::vector<ToolOption>& options, ToolArgs* out);

// The number in text: all of it, finite. 0 when it is not one.
int tool_args_number(const std::string& text, double* value);
