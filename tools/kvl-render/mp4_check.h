// mp4_check.h -- whether an MP4 file is whole: ffmpeg can end with status 0 after a write to its
// output failed (a full disk, the file size limit), leaving a file cut short.
#pragma once
#include <string>

// Walks the top-level boxes of the file open at fd (each a 32-bit big-endian size and a type,
// size 1 followed by a 64-bit size): they must fill the file exactly and include "moov" and
// "mdat". Empty when they do, else what is wrong.
std::string mp4_problem(int fd);
