// synth.h -- the soundtrack: synthesised, measured, normalised and encoded as MP3.
#pragma once
#include <string>

// Synthesises the soundtrack and writes it as MP3 to path, whole or not at all (output.h). progress_on_terminal: redraw one percentage line on standard error; otherwise print a few
// plain lines. false with a one-line message in *error on failure.
bool write_soundtrack(const std::string& path, bool progress_on_terminal, std::string* error);
