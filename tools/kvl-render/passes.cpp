// passes.cpp -- the show opened for the renderer.
#include "passes.h"

#include "tool_message.h"

int render_open_show(ShowState* show, const std::string& package_path, std::string* error)
{
    ShowSettings settings;
    // Points into package_path's buffer, so package_path must stay unchanged while show_open runs.
    settings.package = package_path.c_str();
    ShowError e;
    if (show_open(show, settings, &e) && show_open_display(show, DisplaySettings{}, &e))
        return 1;
    *error = tool_show_message(e, package_path);
    // Runs whichever of the two steps failed, so a show that opened before its display failed is
    // closed as well.
    render_close_show(show);
    return 0;
}

void render_close_show(ShowState* show)
{
    show_close(show);
}
