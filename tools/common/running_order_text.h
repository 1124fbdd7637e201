// running_order_text.h -- a running order as the text people edit, a show folder's show.json
// (docs/show-format.md): writing it from the record and reading it back, with the line and field
// of every problem.
#pragma once
#include <map>
#include <string>

#include "show/running_order.h"

// The version the "format" field carries; a text of another version is refused.
constexpr int running_order_text_format = 1;

// The file of a show folder that holds the running order; kvl-pack build makes it the package
// entry running_order_entry.
inline constexpr const char running_order_text_file[] = "show.json";

// The text of a sound order: one row and one fade window per line, ending with a line break.
// Reading it back gives the same record, and writing that the same text.
std::string running_order_text_write(const RunningOrder& order);

// Reads a text into a sound order; shown names it in messages. 1, or 0 with one message in *error
// naming the place: "SHOWN:LINE: FIELD: what is wrong" (a syntax error: "SHOWN:LINE:COLUMN: ...").
// When lines is not null it receives the line of every field the text gives ("rows[3]", "end",
// "fades[1].to"), so that later findings about the order (running_order_check) can name lines too.
int running_order_text_read(const std::string& text, const std::string& shown, RunningOrder* out, std::string* error,
                            std::map<std::string, int>* lines = nullptr);
