// A private X display for window tests: Xvfb with a window manager (openbox), screenshots of
// windows, input through xdotool, and the window probe program run as a real process.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc98::test {

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;   // on the root window
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;        // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

// True when an Xvfb binary is on the PATH; tests skip only when it is not.
bool xvfb_installed();

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts Xvfb with a screen of w x h and a window manager; false with a reason on failure.
    bool start(int w, int h, std::string* error);
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The top-level window of process `pid` whose title starts with `title`.
    std::optional<Window> find_window(pid_t pid, std::string_view title, int timeout_ms);
    Geometry geometry(Window w);
    // The same with the window manager's frame around it (_NET_FRAME_EXTENTS).
    Geometry frame(Window w);
    std::string title(Window w);
    // What the screen shows inside `w` (the part of it on the screen).
    Image capture(Window w);
    // Whether the pointer the X server shows now has any visible pixel.
    bool pointer_visible();
    // Asks the window to close, as a window manager's close button does.
    void close(Window w);

    // Gives each key symbol a key of its own on the keyboard (spare key codes), so that xdotool
    // types them without remapping a key for the moment of each press.
    bool map_keysyms(const std::vector<unsigned long>& keysyms);

    // Runs xdotool with `args` on this display; false when it failed.
    bool xdotool(const std::vector<std::string>& args);

private:
    std::string name_;
    int width_ = 0, height_ = 0;
    pid_t xvfb_ = -1, wm_ = -1;
    Display* x_ = nullptr;
};

// The window probe (tests/programs/window_probe) as a child process; its standard error is
// read line by line.
class Probe {
public:
    // `wrapper`: a command the probe runs under (its words come first).
    // `program`: another program than the probe (the game, pc98run).
    Probe(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& cwd = {},
          const std::vector<std::string>& wrapper = {}, const std::string& program = {});
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    pid_t pid() const { return pid_; }
    // The next line not yet taken that starts with `prefix` (earlier lines are passed over).
    std::optional<std::string> next(std::string_view prefix, int timeout_ms);
    // Every line so far.
    const std::vector<std::string>& lines() const { return lines_; }
    // The exit status, or nothing if it did not end in time.
    std::optional<int> wait_exit(int timeout_ms);

private:
    bool read_some(int timeout_ms);
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    size_t taken_ = 0;
    std::optional<int> status_;
};

// Colour of pixel (x, y) of the probe's test pattern K through the default palette.
uint32_t pattern_rgb(int x, int y, int k);

// Checks that `img` shows pattern `k` in `picture` (a rectangle of the image), each frame pixel
// sampled as nearest-neighbour scaling does, and black around it. Empty when it does, else
// where it first differs.
std::string check_picture(const Image& img, int x, int y, int w, int h, int k);

}  // namespace pc98::test
