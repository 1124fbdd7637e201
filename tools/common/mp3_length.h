// mp3_length.h -- how long a soundtrack plays, read with libmpg123 as the audio library decodes it
// (the encoder's delay and padding left out when the file's header frame gives them).
#pragma once
#include <string>

// The playing time of the MP3 file at path, in seconds, found by reading through every frame.
// 1, or 0 with Can't read "PATH": WHY in *error (the file cannot be opened, or holds no MP3
// frames).
int mp3_length(const std::string& path, double* seconds, std::string* error);
