// check_ani.h -- the animation checks of "kvl-pack check".
#pragma once
#include <string>
#include <vector>

// Opens the package at path (its structure already checked) and looks at every ".ani" entry:
// header and object records within the entry's size, a folder field with its zero byte, and each
// object's picture present, decodable and small enough for its squares. (What the running order
// asks of the animations is order.h's.) One line per problem; pictures are decoded with their
// diagnostic output suppressed, so the tool's standard output holds only its own lines.
std::vector<std::string> check_animations(const std::string& path);
