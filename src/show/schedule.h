// schedule.h -- the show schedule (its rows stand in show_data.h): which animation and which
// fractional frame at each moment.
#pragma once
#include "anim/animation.h"
#include "show/show_data.h"

// The current row (0-24) for show time t: the row whose time is at most t and whose successor's
// time is above t. -1 when there is none (t negative, NaN, or 170 and more); the caller then keeps
// its previous row.
int schedule_find_row(float t);

// The fractional frame of the row's animation (current) at show time t: linear from the row's
// frame toward the next row's frame (same animation) or toward current's frame count.
float schedule_frame(int row, float t, const Animation* current);
