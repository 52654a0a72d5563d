// Screenshots from the window: the 640x400 frame as an indexed PNG in the user's pictures
// folder, never in the game directory, and only when the player asks for one.
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace pc98::host {

// The pictures folder: XDG_PICTURES_DIR from the environment, else the one user-dirs.dirs names
// (in XDG_CONFIG_HOME, else ~/.config), else ~/Pictures. Arguments are those variables' values
// (null when unset); empty when there is no home to go by.
std::string pictures_dir(const char* xdg_pictures, const char* xdg_config_home, const char* home);
// The same from this process's environment.
std::string pictures_dir();

struct ShotResult {
    bool ok = false;
    std::string path;   // the file written
    std::string error;  // why none was
};

// Writes `frame` (640x400, 0xAARRGGBB) into `dir` (made if missing) as PROGRAM-YYYYMMDD-HHMMSS.png
// for local time `when`, with -2, -3, ... before the extension when that name is taken; an
// existing file is never replaced.
ShotResult save_screenshot(std::span<const uint32_t> frame, const std::string& dir, std::string_view program,
                           std::time_t when);

}  // namespace pc98::host
