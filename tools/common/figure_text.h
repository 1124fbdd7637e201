// figure_text.h -- the figure text (docs/figure-format.md): jointed figures and free objects of
// cut-out pieces, moved by keys at chosen times, as a show folder's NAME.fig.json. Reading it
// into a record with the line and field of every problem; figure_compile.h turns the record into
// the animation the show plays.
#pragma once
#include <string>
#include <vector>

#include "rig/rig.h"

// The version the "format" field carries; a text of another version is refused.
constexpr int figure_text_format = 1;

// The ending of a figure text's file in a show folder: NAME.fig.json gives the entry NAME.ani.
inline constexpr const char figure_text_ext[] = ".fig.json";

// Stored frames per second of scene time when the text gives no "fps", and the most it may give.
constexpr double figure_text_default_fps = 10.0;
constexpr double figure_text_max_fps = 100.0;

// One piece: a picture of the text's folder, joined to its parent.
struct FigurePiece {
    std::string name;            // unique within its figure
    std::string picture;         // FOLDER/PICTURE.png (or .pcx); the .ani object's name
    int         parent = -1;     // an earlier piece of the figure; -1 for the root (piece 0)
    RigPoint    pivot;           // own picture point on the joint (the root's: on the figure's position)
    bool        pivot_centre = false;   // no pivot given: the picture's centre, known with its size
    RigPoint    anchor;          // the parent's picture point it joins at
    std::string field;           // "figures[0].pieces[2]", for messages
    int         line = 0;
};

// A figure, or a free object (a figure of one piece). Each value has its own track of keys,
// times in seconds from the scene's start, turns in the show's units (rig.h); a track without
// keys keeps its value at rest: 0, not hidden.
struct FigureModel {
    std::string                       name;
    bool                              object = false;   // from "objects": one piece, named as the object
    std::vector<FigurePiece>          pieces;
    std::vector<RigKey>               x, y, turn;       // the root's pivot on the screen and the root's turn
    std::vector<std::vector<RigKey>>  angles;           // per piece, relative to its parent; [0] is unused
    std::vector<RigKey>               hidden;           // 1 hides every piece, 0 shows them; always held
    std::vector<double>               key_times;        // the time of every key, ascending
    std::string                       field;            // "figures[0]", "objects[1]"
};

// A piece in drawing order.
struct FigureDrawn {
    int figure;   // index into FigureText::figures
    int piece;
};

struct FigureText {
    std::string               folder;      // of the pictures, at most 8 characters
    double                    fps = figure_text_default_fps;
    std::vector<FigureModel>  figures;     // the "figures", then the "objects", in text order
    std::vector<FigureDrawn>  draw;        // every piece exactly once, first drawn first
};

// Reads a text; shown names it in messages. 1, or 0 with one message in *error naming the place:
// "SHOWN:LINE: FIELD: what is wrong" (a syntax error: "SHOWN:LINE:COLUMN: ...").
int figure_text_read(const std::string& text, const std::string& shown, FigureText* out, std::string* error);

// The stem of a figure text's file name ("wave" for "wave.fig.json"), or empty when the name
// does not end in figure_text_ext.
std::string figure_text_stem(const std::string& file_name);
