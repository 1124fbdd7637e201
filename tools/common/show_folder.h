// show_folder.h -- a show as a folder people edit, and back: each animation as its JSON text
// (NAME.json for the entry NAME.ani, ani_text.h), each picture as a PNG (DIR/NAME.png for
// DIR/NAME.pcx), the running order as the text show.json (running_order_text.h) for the entry
// show.run, any other entry as it is; a figure text NAME.fig.json (figure_text.h) gives NAME.ani
// too, compiled. kvl-gen --export writes one, kvl-pack build packs it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ani_file.h"
#include "package/pack.h"
#include "picture_convert.h"
#include "png_read.h"

// The name of the file that gives the entry in a show folder: show.json for show.run, NAME.json
// for NAME.ani, NAME.png for NAME.pcx, the same name for anything else. (So no animation of a show
// folder can be show.ani.)
std::string show_folder_file_name(const std::string& entry_name);

// The file of a show folder that holds the text of its soundtrack (kvl-gen --tune,
// docs/tune-format.md). It belongs to the folder, not to the package: building leaves it out (so
// no animation of a show folder can be tune.ani from a tune.json either).
inline constexpr const char show_folder_tune_file[] = "tune.json";

// The folder's files for the package's entries (PackFile names are the files' relative paths).
// 1, or 0 with the message naming the entry in *error (an animation or a picture that cannot be
// read, two entries that give the same file).
int show_folder_from_package(const std::vector<PackFile>& entries, std::vector<PackFile>* files, std::string* error);

// The package entries a show folder gives.
struct ShowFolderBuild {
    std::vector<PackFile>              entries;     // for pack_bytes
    std::map<std::string, std::string> source_of;   // entry name -> the file it comes from
    std::vector<std::string>           skipped;     // hidden files and editor backups ("~")
    std::vector<std::string>           notes;       // what was done beyond converting, "DIR/NAME: ..."
    std::map<std::string, int>         running_order_lines;   // show.json's line of each field
};

// Converts the folder's files: show.json to the running order's entry (a text that does not read
// or is no sound order is a problem), NAME.fig.json to NAME.ani (the figure text compiled through
// the folder's running order, or the built-in one without show.json, with the sizes of the
// folder's pictures: figure_compile), NAME.json to NAME.ani (the text read as ani_text_read does),
// .png pictures to PCX, tune.json to nothing, any other file (.pcx and .ani too) as it is. dir names the folder in
// messages. The .png pictures of each folder are put onto the palette the show draws them with
// (pictures_onto_palette with rules): that of the picture of the last object of the animation
// whose pictures they are (the show decodes an animation's pictures in object order and draws
// with the palette of the last), when that is a .pcx (then the palette takes no new colour) or an
// indexed .png; else the palette most of the folder's indexed pictures carry. The .pcx pictures'
// indices are taken; a note says what was done in a folder of both kinds, and which pictures
// were reduced. Returns the problems, one line each, starting with the file's path
// ("DIR/NAME: ..."); with none, *out holds the entries.
// Conversions kept from one build of a folder to the next (kvl-pack build --watch), each with the
// bytes it was made from: a file whose bytes are the same is not converted again. A figure text
// is compiled again when it, show.json or the size of a picture changed; a folder's pictures go
// onto their palette again when any of them, or the animation whose picture gives the palette,
// changed. One cache serves one folder with one set of PaletteRules.
struct ShowFolderCache {
    struct Text {
        std::vector<std::uint8_t> source;
        AniFile                   ani;
        std::string               error;   // the text does not read
    };
    struct Picture {
        std::vector<std::uint8_t> source;
        PngPicture                picture;
        std::string               error;
    };
    struct Figure {
        std::vector<std::uint8_t>         source, order_source;
        std::map<std::string, std::pair<int, int>> sizes;   // of the pictures, width and height
        AniFile                           ani;
        std::string                       error;
    };
    struct Folder {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sources;   // its pictures
        std::vector<std::string>                                       displays;  // the animations that show them
        PaletteOutcome                                                 outcome;
        std::vector<std::string>                                       notes;
    };
    std::map<std::string, Text>    texts;     // by file name
    std::map<std::string, Picture> pngs;
    std::map<std::string, Figure>  figures;
    std::map<std::string, Folder>  folders;   // by picture folder
    std::vector<std::string>       converted; // the files the last build converted anew
};

// cache: conversions of earlier builds of the same folder, brought up to date; null converts all.
std::vector<std::string> show_folder_to_package(const std::string& dir, const std::vector<PackFile>& files,
                                                const PaletteRules& rules, ShowFolderBuild* out,
                                                ShowFolderCache* cache = nullptr);
