// start_help.cpp -- help lines after the start-up boxes.
#include "driver/start_help.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "package/package.h"

namespace {

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string working_folder()
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return ec ? std::string(".") : folder.string();
}

std::string in_folder(const char* name)
{
    return quoted((std::filesystem::path(working_folder()) / name).string());
}

bool starts_with(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

}  // namespace

std::string start_help(const std::string& box_text, const char* package_path, const char* music_path)
{
    if (starts_with(box_text, std::string("Can't open ") + package_path)) {
        const std::string how = "run the show from its folder (the one holding " + std::string(package_path) +
                                " and " + music_path + "), or with the installed launcher \"kovalin\"";
        if (std::strcmp(package_error(), "file not found") == 0)
            return std::string("no ") + package_path + " in the working folder " + quoted(working_folder()) + ": " +
                   how;
        return in_folder(package_path) + ": " + package_error() + "; " + how;
    }
    if (box_text == std::string("Can't play ") + music_path + "!") {
        FILE* f = std::fopen(music_path, "rb");
        const int err = errno;
        if (f) {
            std::fclose(f);
            return in_folder(music_path) + ": not an MP3 file the show can play; the soundtrack must be an MP3";
        }
        if (err == ENOENT)
            return std::string("no ") + music_path + " in the working folder " + quoted(working_folder()) +
                   ": the soundtrack must lie beside " + package_path;
        return in_folder(music_path) + ": cannot be read: " + std::strerror(err);
    }
    if (box_text == "Can't initialize sound device!")
        return "no sound output could be opened; SDL_AUDIODRIVER=dummy plays the show without sound";
    return {};
}
