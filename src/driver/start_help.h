// start_help.h -- the line of help the show prints on standard error after a start-up box, for
// the person who started it from a terminal. The boxes keep their texts; this line says more.
#pragma once
#include <string>

// The help for the box text the show showed when start-up stopped, the package and the
// soundtrack being package_path and music_path in the working folder. Looks at the folder and
// the files as they are now. Empty when there is nothing to add.
// - "Can't open PACKAGE!" and its damaged form: the folder searched and how to start the show.
// - "Can't play MUSIC!": whether the file is missing, unreadable or not an MP3.
// - "Can't initialize sound device!": no sound output, and the variable that plays without sound.
std::string start_help(const std::string& box_text, const char* package_path, const char* music_path);
