// scenes.h -- what the scene sources share. Each scene's build function is declared beside its
// line of the show's table (show_table.cpp).
#pragma once
#include "rigging/scene.h"

// Shared by the scene files: a letter picture with its "base" point at the middle of its
// baseline, so letters of one word line up.
Picture draw_letter(char c, double pitch, double radius, const struct Material& m);
