// tool_message.cpp -- file names and package failures as the tools' messages put them.
#include "tool_message.h"

#include "package/package.h"

std::string tool_quote(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string tool_package_message(const std::string& path)
{
    return "Can't open " + tool_quote(path) + ": " + package_error();
}
