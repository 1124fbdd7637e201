// watch_build.h -- "kvl-pack build --watch": a show folder watched through inotify, a callback
// after each change has settled.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Milliseconds without a further change before a rebuild starts: an editor that saves in several
// steps (a backup, a temporary file renamed over the text) is done by then.
constexpr int watch_settle_ms = 40;

// Watches the folder dir and every folder below it (those made later too) and calls rebuild with
// the changed files' paths relative to dir, sorted and each once, when changes have settled.
// Hidden files, editor backups (NAME~) and the package out itself are not changes. Returns 0 when
// SIGINT or SIGTERM ends the watch (they are held while rebuild runs, so that a package is never
// left half written), or 1 with the message in *error when the folder cannot be watched.
int watch_show_folder(const std::string& dir, const std::string& out,
                      const std::function<void(const std::vector<std::string>& changed)>& rebuild,
                      std::string* error);
