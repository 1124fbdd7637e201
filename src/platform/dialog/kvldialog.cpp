// kvldialog.cpp -- the dialog library: GTK 3 message boxes (see kvldialog.h).
#include "platform/dialog/kvldialog.h"

#include <string>

#include <gtk/gtk.h>

namespace {

// Lets GTK finish closing the box before the caller opens its own window.
void drain_gtk_events()
{
    while (gtk_events_pending())
        gtk_main_iteration();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int kvl_dialog_start()
{
    // GTK would otherwise switch the process locale, which changes how the window title is
    // handed to X.
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr) ? 1 : 0;
}

__attribute__((visibility("default"))) int kvl_dialog_box(const char* text, const char* title, int question)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    GtkWidget* dialog = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_WARNING,
        GTK_BUTTONS_NONE, "%s", s.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title ? title : "");
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    if (question) {
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES, "_No",
                               GTK_RESPONSE_NO, nullptr);
        // Return answers Yes, as viewers of the show expect.
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
        GtkWidget* yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
        if (yes)
            gtk_widget_grab_focus(yes);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    }
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    drain_gtk_events();
    return !question || response == GTK_RESPONSE_YES ? 1 : 0;
}

}  // extern "C"
