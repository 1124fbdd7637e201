// check_ani.h -- the animation checks of "kvl-pack check".
#pragma once
#include <string>
#include <vector>

// Opens the package at path (its structure already checked) and looks at every ".ani" entry:
// header and object records within the entry's size, a folder field with its zero byte, and each
// object's picture present, decodable and small enough for its squares. (What the running order
// asks of the animations is order.h's.) One line per problem. The pictures are decoded by
// load_pcx, which prints its line per picture unless the caller has turned that off
// (pcx_report_pictures).
std::vector<std::string> check_animations(const std::string& path);
