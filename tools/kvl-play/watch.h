// watch.h -- noticing that a file is rewritten or replaced, through inotify on its folder: a
// program that writes a new file and renames it over the old one (as the tools do) is seen as
// well as one that writes the file in place.
#pragma once
#include <string>

struct FileWatch {
    int         fd = -1;   // the inotify instance; -1 when not watching
    std::string name;      // the file's name within its folder
};

// Watches the folder that holds path for changes to that file. 1, or 0 with a message in *error
// (the folder is missing, or the system allows no more watches).
int file_watch_start(FileWatch* watch, const std::string& path, std::string* error);

// Takes the events that wait, without blocking. 1 when one of them concerns the file: written
// and closed, created, renamed onto, deleted or renamed away. 0 otherwise, and when not watching.
int file_watch_changed(FileWatch* watch);

// Stops watching. Safe to call when not watching.
void file_watch_stop(FileWatch* watch);
