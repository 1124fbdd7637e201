// tool_message.cpp -- file names and package failures as the tools' messages put them.
#include "tool_message.h"

#include "package/package.h"
#include "show/show.h"

std::string tool_quote(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string tool_package_message(const std::string& path)
{
    // package_error gives the reason of the last failed package_open, so this must be called
    // before another package call changes it.
    return "Can't open " + tool_quote(path) + ": " + package_error();
}

std::string tool_show_message(const ShowError& error, const std::string& package_path)
{
    // Missing and damaged packages both come out in the same words as any tool's failed
    // package_open; a display failure appends its detail in parentheses only when there is one, as
    // "message (detail)".
    switch (error.reason) {
    case show_package_missing:
    case show_package_damaged:
        return tool_package_message(package_path);
    case show_video_start:
    case show_video_open:
        return error.detail.empty() ? error.message : error.message + " (" + error.detail + ")";
    default:
        return error.message;
    }
}
