// kvldialog.h -- the dialog library: message boxes through GTK, loaded by the show only where there
// is a display, so that a run without one never loads GTK and the libraries it pulls in.
#pragma once

// File name of the library, looked for beside the executable first.
constexpr const char* kvldialog_library_file = "libkvldialog.so";

extern "C" {
// Starts GTK (without letting it change the process locale). 1 when boxes can be shown; 0 when
// GTK cannot reach a display. Called once, before any box.
using KvlDialogStartFn = int (*)();
// A modal box with the text (a trailing line break dropped) and title, kept above other windows.
// A question has Yes and No with Yes the default and returns 1 for Yes, 0 otherwise (No, Escape,
// closed); a warning has OK and returns 1. The box is gone from the screen when it returns.
using KvlDialogBoxFn = int (*)(const char* text, const char* title, int question);
}
