// tool_args.h -- the command line and the messages of every tool. A command line reads
// "TOOL [COMMAND] ARGS... OPTIONS...": options anywhere, "--name=value" or "--name value", "--"
// ending them, "-" and negative numbers ("-1") arguments. A mistake in it is a usage error,
// "TOOL: what is wrong" and the way to the help, exit status 2; anything else that stops a tool
// is a failure, "TOOL: what failed: why", exit status 1. Show times are read here too, one way
// for every tool.
#pragma once
#include <map>
#include <string>
#include <vector>

// Exit statuses of the tools.
constexpr int tool_exit_ok = 0;
constexpr int tool_exit_failure = 1;
constexpr int tool_exit_usage = 2;

// What an option takes after its name.
enum class ToolValue {
    none,   // nothing: a switch such as "--force"
    text,   // any word: "--fps 30"
    path,   // a path, which may not be empty: "--package my.dat"
};

struct ToolOption {
    const char* name;       // "--force", "-o"
    ToolValue   value;
    const char* commands;   // the commands it belongs to, separated by spaces; null: every command
};

struct ToolCommand {
    const char* name;       // "create"
    const char* usage;      // what follows the name, as the usage line shows it: "OUT.dat DIR [--force]"
    int         min_args;   // how many arguments it takes after its name
    int         max_args;   // -1: no upper limit
    std::string help = {};  // its own --help text, when the tool's commands have one
};

struct ToolSpec {
    const char*              name;       // "kvl-pack": the first word of every message
    std::vector<ToolCommand> commands;   // empty: the tool has no commands and takes no arguments
    std::vector<ToolOption>  options;
};

struct ToolArgs {
    std::string                        command;      // the command given; empty for a tool without commands
    std::vector<std::string>           positional;   // the arguments after the command
    std::map<std::string, std::string> options;      // by name; "" for a switch
    bool                               help = false; // --help or -h: print the help of command (the tool's when empty)
};

// Reads argv by spec into *out and makes spec.name the tool's name in every message below.
// Empty, or the message of the first mistake: "no command given", "unknown command \"x\"",
// "unknown option \"--x\"", "--fps belongs to frames and video", "--fps needs a value",
// "--package needs a path", "--force takes no value", "missing arguments; usage: kvl-pack list PKG",
// "too many arguments; usage: ...", "unexpected argument \"x\"" (a tool without commands). With
// --help anywhere there is no mistake: help is set, and command when a known one was given.
std::string tool_args_parse(const ToolSpec& spec, int argc, char** argv, ToolArgs* out);

// What every tool does first: tool_args_parse, then on a mistake usage_error, and on --help the
// help printed to standard output: the command's (from its help field) when a command that has
// one was given, else the tool's. -1 when the tool goes on with *out; else the exit status to end
// with.
int tool_args_start(const ToolSpec& spec, const std::string& help, int argc, char** argv, ToolArgs* out);

// Prints "TOOL: message" and "Try 'TOOL --help'." on standard error; returns tool_exit_usage.
int usage_error(const std::string& message);

// Prints "TOOL: message" on standard error; returns tool_exit_failure.
int fail(const std::string& message);

// Prints "TOOL: message" on standard error: a note, or one of several problems reported at once.
void tool_note(const std::string& message);

// A usage error found deep in a tool's checks of its arguments, thrown to where main gives it to
// usage_error.
struct ToolUsageError {
    std::string message;
};

// The number in text, all of it and finite. Empty, or the usage error "WHAT must be a number,
// not 'TEXT'".
std::string tool_args_number(const std::string& text, const std::string& what, double* value);

// What a show time past the show's end stands for.
enum class ToolTimeEnd {
    refused,   // a mistake
    clamped,   // the end: a time to go on to, such as the end of a range
};

// The show time in text: a number from 0 to end (the show's, as its running order has it),
// compared as the show holds its clock, a 32-bit float (so "169.95" is the built-in show's end
// itself). Empty, or the usage error "WHAT must be a number, not 'TEXT'" or "WHAT must be a show
// time from 0 to 169.95 seconds".
std::string tool_args_show_time(const std::string& text, const std::string& what, float end, ToolTimeEnd mode,
                                double* value);
