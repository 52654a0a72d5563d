/*
 * Finds the folder for screenshots and writes a frame there under a name that is still free. The
 * folder comes from the first source that gives a usable value: the environment, the user-dirs
 * file, then the home directory. An empty string means "none" throughout, and save_screenshot()
 * turns an empty folder into an error result. Failures are reported in ShotResult, with `ok` set
 * only after the file has been closed without error.
 */
#include "host/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/dump.h"
#include "host/env.h"
#include "machine/types.h"

namespace pc98::host {

namespace {

// XDG_PICTURES_DIR="$HOME/Pictures" (or an absolute path), as xdg-user-dirs writes it.
std::string from_user_dirs(const std::string& file, const std::string& home) {
    // A missing file needs no check of its own: the first getline() fails and the result is empty.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
        if (!line.starts_with(kKey)) continue;
        std::string_view v = std::string_view(line).substr(kKey.size());
        // The length check comes first because a lone quote is both front and back, and would pass
        // for a quoted value.
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
        v = v.substr(1, v.size() - 2);
        std::string out;
        // With home /home/u, "$HOME/Pictures" becomes /home/u/Pictures; 5 is the length of
        // "$HOME".
        if (v.starts_with("$HOME")) {
            out = home;
            v.remove_prefix(5);
        } else if (!v.starts_with("/")) {
            continue;  // relative or unexpanded: not a folder we can trust
        }
        out += v;
        // "$HOME/" alone means the home itself, which xdg-user-dirs uses for "disabled".
        if (out == home || out == home + "/") return {};
        // The first usable entry decides. A malformed line is skipped, but an entry naming the
        // home itself ends the search, and pictures_dir() then falls back to ~/Pictures.
        return out;
    }
    return {};
}

}  // namespace

std::string pictures_dir(const char* xdg_pictures, const char* xdg_config_home, const char* home) {
    // Relative values count as unset, here and for the two other variables, so the result does not
    // depend on the current directory.
    if (xdg_pictures && *xdg_pictures == '/') return xdg_pictures;
    const std::string h = home && *home == '/' ? home : "";
    const std::string config = xdg_config_home && *xdg_config_home == '/' ? xdg_config_home
                               : h.empty()                                 ? std::string()
                                                                           : h + "/.config";
    if (!config.empty())
        if (std::string d = from_user_dirs(config + "/user-dirs.dirs", h); !d.empty()) return d;
    return h.empty() ? std::string() : h + "/Pictures";
}

std::string pictures_dir() { return pictures_dir(env("XDG_PICTURES_DIR"), env("XDG_CONFIG_HOME"), env("HOME")); }

ShotResult save_screenshot(std::span<const uint32_t> frame, const std::string& dir, std::string_view program,
                           std::time_t when) {
    ShotResult r;
    if (dir.empty()) {
        r.error = "no pictures folder (HOME is not set)";
        return r;
    }
    // With an error_code the call reports failure instead of throwing, and a directory that
    // already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        r.error = "cannot make " + dir + ": " + ec.message();
        return r;
    }
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = dir + "/" + std::string(program) + "-" + stamp;
    // Tries 99 names: the plain one, then -2 to -99. Only a name already taken leads to the next;
    // another failure to open ends the attempt.
    for (int n = 1; n < 100; ++n) {
        const std::string path = base + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        // A new file only: an existing one (or a link planted in its place) is left alone.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            r.error = "cannot write in " + dir + ": " + std::strerror(errno);
            return r;
        }
        // From here the stream owns the descriptor, so fclose() closes both; only when fdopen()
        // fails must the descriptor be closed by hand.
        std::FILE* f = fdopen(fd, "wb");
        if (!f) {
            ::close(fd);
            r.error = "cannot write " + path;
            return r;
        }
        std::string error;
        const bool ok = write_indexed_png(f, frame, kScreenWidth, kScreenHeight, &error);
        // fclose() stands first so that it runs even when writing failed. It can also fail itself,
        // when the last buffered bytes do not reach the disk; either way the incomplete file is
        // removed.
        if (std::fclose(f) != 0 || !ok) {
            std::remove(path.c_str());
            r.error = error.empty() ? "cannot write " + path : error;
            return r;
        }
        r.ok = true;
        r.path = path;
        return r;
    }
    r.error = "too many screenshots named " + base + "*.png";
    return r;
}

}  // namespace pc98::host
