// order.cpp -- the running order in kvl-pack: the lines of its check in "build", and the text of
// "order".
#include "order.h"

#include <cstdio>
#include <filesystem>

#include "check.h"
#include "check_order.h"
#include "image/pcx.h"
#include "package/package.h"
#include "running_order_text.h"
#include "show_folder.h"
#include "tool_message.h"

std::string order_build_line(const RunningOrderFinding& f, const std::string& dir,
                             const std::map<std::string, int>& lines,
                             const std::map<std::string, std::string>& source_of)
{
    namespace fs = std::filesystem;
    const std::string entry = f.field.empty() && !f.entry.empty() ? f.entry : running_order_entry;
    const auto source = source_of.find(entry);
    const std::string file =
        (fs::path(dir) / (source != source_of.end() ? source->second : show_folder_file_name(entry))).string();
    // A copy of the finding without its entry, so that the line does not name the entry again
    // after its file.
    const RunningOrderFinding bare{f.warning, f.field, {}, f.text};
    if (f.field.empty()) return file + ": " + running_order_finding_line(bare);
    const auto line = lines.find(f.field);
    // A field that lines does not know leaves out the ":LINE" part rather than inventing a number.
    return file + (line != lines.end() ? ":" + std::to_string(line->second) : "") + ": " + running_order_finding_line(bare);
}

std::string order_summary(const OrderCheck& check, const std::string& dir)
{
    const std::size_t scenes = running_order_scenes(check.order).size();
    // The scene count picks its own singular, so 1 gives "1 scene" and 5 give "5 scenes".
    const std::string what = std::to_string(scenes) + (scenes == 1 ? " scene" : " scenes") + ", the show ends at " +
                             running_order_number(check.order.end) + " s";
    // from_entry decides which form is used: a package with its own show.run names DIR/show.json,
    // while the built-in order names only the folder.
    if (check.from_entry)
        return (std::filesystem::path(dir) / running_order_text_file).string() + ": the running order, " + what;
    return dir + ": no " + running_order_text_file + "; the package plays the built-in running order (" + what + ")";
}

int order_text(const std::string& path, std::string* text, std::string* note, std::string* error)
{
    // Cleared first so that *note is empty on every path except the built-in order.
    note->clear();
    if (!package_open(path.c_str())) {
        *error = tool_package_message(path);
        return 0;
    }
    RunningOrder order;
    bool from_entry = false;
    if (!running_order_load(&order, &from_entry, error)) {
        *error = "Can't read " + tool_quote(path) + ": " + *error;
        return 0;
    }
    // from_entry is false when the package has no running-order entry and the built-in order was
    // loaded instead.
    if (!from_entry)
        *note = tool_quote(path) + " has no running order (" + running_order_entry + "); it plays the built-in one, which follows";
    *text = running_order_text_write(order);
    return 1;
}
