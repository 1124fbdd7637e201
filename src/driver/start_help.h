// start_help.h -- the line of help the show prints on standard error after a start-up box, for
// the person who started it from a terminal. The boxes keep their texts; this line says more.
#pragma once
#include <string>

#include "show/show.h"

// The help for the start-up failure, the package and the soundtrack being package_path and
// music_path in the working folder; chosen by the failure's reason. Empty when there is nothing
// to add.
// - the package missing or unusable: the folder searched, what is wrong, how to start the show;
// - the package's running order damaged: which package, what is wrong, how to make it again;
// - the soundtrack missing, unreadable or not an MP3: which of them;
// - no sound output: the variable that plays the show without sound.
std::string start_help(const ShowError& error, const char* package_path, const char* music_path);
