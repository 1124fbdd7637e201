// start_help.cpp -- help lines after the start-up boxes.
#include "driver/start_help.h"

#include <filesystem>
#include <system_error>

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

std::string not_in_folder(const char* name)
{
    return std::string("no ") + name + " in the working folder " + quoted(working_folder());
}

}  // namespace

std::string start_help(const ShowError& error, const char* package_path, const char* music_path)
{
    const std::string how = "run the show from its folder (the one holding " + std::string(package_path) + " and " +
                            music_path + "), or with the installed launcher \"kovalin\"";
    switch (error.reason) {
    case show_package_missing:
        return not_in_folder(package_path) + ": " + how;
    case show_package_damaged:
        return in_folder(package_path) + ": " + error.detail + "; " + how;
    case show_running_order_damaged:
        return "the running order in " + in_folder(package_path) + " is damaged (" + error.detail +
               "): build the package again with \"kvl-pack build\", and \"kvl-pack check\" says what is wrong";
    case show_soundtrack_missing:
        return not_in_folder(music_path) + ": the soundtrack must lie beside " + package_path;
    case show_soundtrack_unreadable:
        return in_folder(music_path) + ": cannot be read: " + error.detail;
    case show_soundtrack_not_mp3:
        return in_folder(music_path) + ": not an MP3 file the show can play; the soundtrack must be an MP3";
    case show_sound_device:
        return "no sound output could be opened; SDL_AUDIODRIVER=dummy plays the show without sound";
    default:
        return {};
    }
}
