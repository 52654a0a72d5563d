// The real window under a virtual X display: the picture on screen, the host's keys, the mouse
// mapped back to the frame, keys and clicks reaching the program, closing, a child program in
// the same window, and the audio device (SDL's disk driver writes what it would play).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <thread>

#include "host/dump.h"
#include "support/vgm.h"
#include "x_session.h"

namespace pc98::test {
namespace {

// Holds the picture at 4x in both aspects, 2560x1600 and 2560x1920, but not at 5x, which is 3200
// wide. The fullscreen tests therefore expect 4x with a letterbox on all four sides.
constexpr int kScreenW = 2800, kScreenH = 2100;
// The limit for one wait, not for a whole test. The polling helpers divide it by their sleep, so
// time spent asking the display comes on top.
constexpr int kTimeoutMs = 5000;
constexpr const char* kTitle = "window_probe";

// Runs the probe under a virtual display that belongs to the test alone. Input goes in through
// xdotool; results come back as captured pictures, window sizes and lines the probe prints. The
// display acts on input with a delay, so the helpers poll, and a test waits with sized() before it
// relies on window coordinates.
class SdlWindowTest : public ::testing::Test {
protected:
    // Derived fixtures override this for a smaller desktop. SetUp reads it before a test body
    // runs, so the size is fixed for the whole test.
    virtual std::pair<int, int> screen() const { return {kScreenW, kScreenH}; }

    void SetUp() override {
        // Skipping here leaves SetUp at once and the test body does not run, but TearDown still
        // does, with dir_ empty and no probe.
        if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed; scripts/deps installs it";
        std::string error;
        ASSERT_TRUE(display_.start(screen().first, screen().second, &error)) << error;
        // The process id keeps test processes that run side by side out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() / ("window_test." + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The probe goes before the folder it was given, so the files it uses are not removed from
        // under it.
        probe_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Starts the probe with `steps` in the window and waits for its "ready" and its window.
    void start(const std::vector<std::string>& steps, std::vector<std::string> env = {}, bool need_window = true,
               const std::vector<std::string>& wrapper = {}) {
        env.push_back("DISPLAY=" + display_.name());
        env.push_back("PC98_HOST=window");
        env.push_back("SDL_VIDEODRIVER=x11");  // even on a desktop that offers Wayland too
        // The display and audio drivers the window loads leak on their own, some from modules they
        // have unloaded again, past any suppression: leaks are looked for in headless runs.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Options already set are kept and ours comes last: "a=1" becomes "a=1:detect_leaks=0". An
        // empty variable counts as unset, which avoids a leading colon.
        env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
        // The audio tests pass a driver of their own, which must stand; the rest get the dummy
        // driver and need no sound hardware.
        if (std::none_of(env.begin(), env.end(), [](const std::string& e) { return e.starts_with("SDL_AUDIODRIVER="); }))
            env.push_back("SDL_AUDIODRIVER=dummy");
        probe_ = std::make_unique<Probe>(steps, env, dir_.string(), wrapper);
        // After "ready" only: SDL may replace its first window when it sets up the renderer.
        const bool ready = probe_->next("ready", kTimeoutMs).has_value();
        // Returns without setting window_, so a test that passes need_window = false must not use
        // the helpers that take a window. A probe that never got ready still goes on to the
        // failure report below.
        if (ready && !need_window) return;
        // Without "ready" the search is left out, as it could only add a second timeout to the
        // failure.
        const auto w = ready ? display_.find_window(probe_->pid(), kTitle, kTimeoutMs) : std::nullopt;
        if (!w) {
            std::string said;
            for (const std::string& l : probe_->lines()) said += "\n  " + l;
            // A timeout of 0 asks whether the probe has ended already; without a value it is still
            // running.
            const auto status = probe_->wait_exit(0);
            FAIL() << (ready ? "no window appeared" : "the probe did not start") << "; the probe "
                   << (status ? "ended with " + std::to_string(*status) : "runs") << " and said:" << said;
        }
        window_ = *w;
        // xdotool sends keys to whichever window has the focus, so the window must be active
        // before the first key(). With --sync the command returns once it is.
        display_.xdotool({"windowactivate", "--sync", std::to_string(window_)});
    }

    // Waits until the window has the size `w` x `h`.
    ::testing::AssertionResult sized(int w, int h) {
        // Declared outside the loop so that the failure message can tell the size seen last.
        Geometry g;
        for (int i = 0; i < kTimeoutMs / 20; ++i) {
            g = display_.geometry(window_);
            if (g.w == w && g.h == h) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << "the window is " << g.w << "x" << g.h << ", want " << w << "x" << h;
    }

    // Waits until the window shows pattern `k` in the rectangle given (window coordinates).
    ::testing::AssertionResult shows(int x, int y, int w, int h, int k) {
        // Holds the result of the latest comparison. An empty text means the picture matches;
        // otherwise it becomes the failure message.
        std::string why;
        for (int i = 0; i < kTimeoutMs / 50; ++i) {
            why = check_picture(display_.capture(window_), x, y, w, h, k);
            if (why.empty()) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionFailure() << why;
    }

    // --clearmodifiers lifts modifiers that happen to be held while the keys are sent. A failed
    // ASSERT marks the test as failed but returns from this helper only, so the caller goes on.
    void key(const std::string& keys) { ASSERT_TRUE(display_.xdotool({"key", "--clearmodifiers", keys})); }

    // Types a marker key and returns the bytes the program read before it.
    std::vector<int> bytes_until_marker() {
        // Keys arrive in order, so what comes before the marker belongs to the key under test. A
        // key that must give nothing is thus proved by an empty list, without waiting for a
        // timeout. The key under test must not itself give a "z".
        key("z");
        std::vector<int> got;
        for (;;) {
            const auto line = probe_->next("key ", kTimeoutMs);
            if (!line) {
                ADD_FAILURE() << "the marker did not arrive";
                return got;
            }
            // The probe prints bytes in hexadecimal after "key ": "key 1B" leaves "1B", read as
            // 0x1B.
            const int b = std::stoi(line->substr(4), nullptr, 16);
            if (b == 'z') return got;
            got.push_back(b);
        }
    }

    // Clicks at window point (wx, wy) and expects the program to report frame pixel (x, y).
    ::testing::AssertionResult click_reaches(int wx, int wy, int x, int y, bool right = false) {
        // Move and click go in one command, so the click cannot overtake the motion. X counts the
        // buttons 1 for left and 3 for right.
        display_.xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(wx), std::to_string(wy),
                          "click", right ? "3" : "1"});
        const std::string want = std::string(right ? "right " : "click ") + std::to_string(x) + " " + std::to_string(y);
        const auto got = probe_->next(right ? "right " : "click ", kTimeoutMs);
        // An optional without a value equals no string, so a click that never arrived also ends in
        // the failure message, as "nothing".
        if (got == want) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "clicked window " << wx << "," << wy << ": program saw \""
                                             << got.value_or("nothing") << "\", want \"" << want << "\"";
    }

    // Declared before probe_ and so destroyed after it: the display outlives the program that
    // draws on it.
    VirtualDisplay display_;
    std::unique_ptr<Probe> probe_;
    // Stays 0 until start() has found the window.
    Window window_ = 0;
    std::filesystem::path dir_;
};

// 640x400 doubled is 1280x800, exactly the window, so the picture is checked from the corner with
// no letterbox.
TEST_F(SdlWindowTest, FrameIsScaledSharplyTwiceByDefault) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "input"}));
    ASSERT_TRUE(sized(1280, 800));
    EXPECT_TRUE(shows(0, 0, 1280, 800, 0));
}

// Whether process `pid` has an OpenGL implementation loaded (Mesa's rasterisers or LLVM).
bool maps_opengl(pid_t pid) {
    // The kernel lists here the files a process has mapped, shared libraries included. For a
    // process that is gone nothing can be read and the answer is false, so ask while the probe
    // still runs.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libGL") != std::string::npos || line.find("libLLVM") != std::string::npos ||
            line.find("_dri.so") != std::string::npos)
            return true;
    return false;
}

// Looks for a render node, then for a driver's control device. The iterator throws when /dev/dri
// does not exist, so the caller has to check that first.
bool gpu_present() {
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", std::filesystem::directory_options::skip_permission_denied))
        if (e.path().filename().string().starts_with("renderD")) return true;
    return std::filesystem::exists("/dev/nvidiactl");
}

TEST_F(SdlWindowTest, WithoutAGpuThePictureIsScaledWithoutOpenGlUnlessSdlIsToldOtherwise) {
    // With an error code the check reports a failure as "does not exist" instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists("/dev/dri", ec) && gpu_present()) GTEST_SKIP() << "this machine has a GPU";
    struct Case {
        std::vector<std::string> env;
        bool opengl;
    };
    // The second case asks for OpenGL by name and must find it loaded. This also shows that
    // maps_opengl can see it, without which the "false" of the first case would prove little.
    for (const Case& c : {Case{{}, false}, Case{{"SDL_RENDER_DRIVER=opengl"}, true}}) {
        SCOPED_TRACE(c.env.empty() ? "no renderer asked for" : c.env[0]);
        ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "input"}, c.env));
        ASSERT_TRUE(sized(1280, 800));
        EXPECT_TRUE(shows(0, 0, 1280, 800, 0));
        EXPECT_EQ(maps_opengl(probe_->pid()), c.opengl);
        // Ends this probe before the next start(). Assigning a new one there would create the
        // second program while the first still existed.
        probe_.reset();
    }
}

TEST_F(SdlWindowTest, AltEnterTogglesFullscreenAndBack) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:1", "ready", "input"}));
    ASSERT_TRUE(sized(1280, 800));
    key("alt+Return");
    // The whole screen, the picture at the largest integer scale (4x) in the middle.
    ASSERT_TRUE(sized(kScreenW, kScreenH));
    EXPECT_TRUE(shows((kScreenW - 2560) / 2, (kScreenH - 1600) / 2, 2560, 1600, 1));
    // The picture starts at (120, 250). Window point (521, 453) is 401 and 203 into it, which at
    // 4x lies within the block of frame pixel (100, 50), off its corner.
    EXPECT_TRUE(click_reaches((kScreenW - 2560) / 2 + 4 * 100 + 1, (kScreenH - 1600) / 2 + 4 * 50 + 3, 100, 50));
    key("alt+Return");
    ASSERT_TRUE(sized(1280, 800));
    EXPECT_TRUE(shows(0, 0, 1280, 800, 1));
}

TEST_F(SdlWindowTest, ScalePresetsSizeTheWindow) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:2", "ready", "input"}));
    key("alt+3");
    ASSERT_TRUE(sized(1920, 1200));
    EXPECT_TRUE(shows(0, 0, 1920, 1200, 2));
    key("alt+1");
    ASSERT_TRUE(sized(640, 400));
    EXPECT_TRUE(shows(0, 0, 640, 400, 2));
    // From fullscreen a preset goes back to a window of that size.
    key("alt+Return");
    ASSERT_TRUE(sized(kScreenW, kScreenH));
    // Goes straight from fullscreen to 2x. The window was 640x400 before fullscreen, so this tells
    // the preset's size from a plain return to the old one.
    key("alt+2");
    ASSERT_TRUE(sized(1280, 800));
    EXPECT_TRUE(shows(0, 0, 1280, 800, 2));
}

TEST_F(SdlWindowTest, OptionsFromTheEnvironment) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:6", "ready", "input"}, {"PC98_SCALE=3", "PC98_ASPECT=4:3"}));
    ASSERT_TRUE(sized(1920, 1440));
    EXPECT_TRUE(shows(0, 0, 1920, 1440, 6));
    EXPECT_TRUE(click_reaches(3 * 320, 1440 / 2, 320, 200));
}

class SdlSmallDesktopTest : public SdlWindowTest {
protected:
    // 2x would be 1280 wide and cannot fit, so 1x is what remains.
    std::pair<int, int> screen() const override { return {1024, 768}; }
};

TEST_F(SdlSmallDesktopTest, WindowStartsAtTheLargestScaleTheDesktopHolds) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:7", "ready", "input"}));
    ASSERT_TRUE(sized(640, 400));
    EXPECT_TRUE(shows(0, 0, 640, 400, 7));
    // Fullscreen does not stretch the picture: 1024x768 still holds just 1x, with 192 pixels left
    // and right and 184 above and below.
    key("alt+Return");
    ASSERT_TRUE(sized(1024, 768));
    EXPECT_TRUE(shows((1024 - 640) / 2, (768 - 400) / 2, 640, 400, 7)) << "1x in the middle of the screen";
}

// A desktop that holds 2x square with its frame, but neither 3x nor 2x at 4:3.
class SdlFittingDesktopTest : public SdlWindowTest {
protected:
    // 2x square leaves 20 pixels across and 100 down for the window's frame. inside() repeats
    // these two numbers, so change them together.
    std::pair<int, int> screen() const override { return {1300, 900}; }
    // The window and its frame lie within the screen.
    ::testing::AssertionResult inside() {
        // This rectangle takes in the title bar and borders, unlike geometry(), which gives the
        // window's own size to sized().
        Geometry f;
        for (int i = 0; i < 25; ++i) {  // the window manager moves it after the resize
            f = display_.frame(window_);
            if (f.x >= 0 && f.y >= 0 && f.x + f.w <= 1300 && f.y + f.h <= 900) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << "the framed window is " << f.w << "x" << f.h << " at " << f.x << ","
                                             << f.y;
    }
};

// The scale asked for, 4x, would be 2560x1600; the window has to come up at 2x, the largest that
// fits.
TEST_F(SdlFittingDesktopTest, TheWindowNeverRunsPastTheDesktop) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:2", "ready", "input"}, {"PC98_SCALE=4"}));
    ASSERT_TRUE(sized(1280, 800)) << "at start";
    EXPECT_TRUE(inside());
    EXPECT_TRUE(shows(0, 0, 1280, 800, 2));
    struct Step {
        const char* keys;
        int w, h;
    };
    // The order matters, as a row starts from the state the row before it left. Switching to 4:3
    // drops 2x to 1x because 960 lines exceed the screen's 900. Switching back gives 640x400 and
    // not 1280x800: the smaller scale stays until alt+2 asks for the larger one.
    constexpr Step kSteps[] = {
        {"alt+1", 640, 400},  {"alt+2", 1280, 800}, {"alt+3", 1280, 800}, {"alt+4", 1280, 800},
        {"alt+a", 640, 480},  // 2x at 4:3 is 960 high
        {"alt+4", 640, 480},  {"alt+2", 640, 480},  {"alt+3", 640, 480},  {"alt+1", 640, 480},
        {"alt+a", 640, 400},  {"alt+2", 1280, 800},
    };
    for (const Step& s : kSteps) {
        key(s.keys);
        ASSERT_TRUE(sized(s.w, s.h)) << "after " << s.keys;
        EXPECT_TRUE(inside()) << "after " << s.keys;
    }
    EXPECT_TRUE(shows(0, 0, 1280, 800, 2));
}

TEST_F(SdlFittingDesktopTest, FourThreeAtStartTakesTheScaleThatFits) {
    // The scale that suits a square picture here, 2x, would be 1280x960 at 4:3, so the aspect has
    // to count before the first size is chosen.
    ASSERT_NO_FATAL_FAILURE(start({"pattern:3", "ready", "input"}, {"PC98_ASPECT=4:3"}));
    ASSERT_TRUE(sized(640, 480));
    EXPECT_TRUE(inside());
    EXPECT_TRUE(shows(0, 0, 640, 480, 3));
}

// The desktop of the report: 3x square is exactly as high as the screen, its title bar is not.
class SdlFullHdDesktopTest : public SdlWindowTest {
protected:
    std::pair<int, int> screen() const override { return {1920, 1200}; }
};

TEST_F(SdlFullHdDesktopTest, ThreeTimesWithItsTitleBarDoesNotFitAFullHdDesktop) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:4", "ready", "input"}));
    // 1920x1200 would take the full height and leave nothing for the title bar, so the window
    // stays at 2x. At 4:3 2x is 960 high, which fits with its bar.
    key("alt+3");
    ASSERT_TRUE(sized(1280, 800));
    key("alt+a");
    ASSERT_TRUE(sized(1280, 960));
}

TEST_F(SdlWindowTest, FourThreeAspectShowsTallerPixels) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:3", "ready", "input"}));
    key("alt+a");
    ASSERT_TRUE(sized(1280, 960));
    EXPECT_TRUE(shows(0, 0, 1280, 960, 3));
    key("alt+a");
    ASSERT_TRUE(sized(1280, 800));
    EXPECT_TRUE(shows(0, 0, 1280, 800, 3));
    // Fullscreen keeps its size: the 4:3 picture at the largest scale that fits (4x).
    key("alt+Return");
    ASSERT_TRUE(sized(kScreenW, kScreenH));
    // The window keeps the screen's size here, so sized() could not tell when the change is done;
    // shows() does the waiting. The margins are 120 and 90.
    key("alt+a");
    EXPECT_TRUE(shows((kScreenW - 2560) / 2, (kScreenH - 1920) / 2, 2560, 1920, 3));
}

TEST_F(SdlWindowTest, AnyWindowSizeIsLetterboxedAtAnIntegerScale) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:4", "ready", "input"}));
    // Sets a size no preset gives. 1500x900 holds 2x but not 3x, and the rest is split evenly:
    // (1500 - 1280) / 2 = 110 and (900 - 800) / 2 = 50.
    ASSERT_TRUE(display_.xdotool({"windowsize", std::to_string(window_), "1500", "900"}));
    ASSERT_TRUE(sized(1500, 900));
    EXPECT_TRUE(shows(110, 50, 1280, 800, 4));
    EXPECT_TRUE(click_reaches(110, 50, 0, 0));
    EXPECT_TRUE(click_reaches(5, 5, 0, 0)) << "the letterbox clamps to the picture's edge";
    // The picture ends before x = 1390 and y = 850, so this point is past it both ways and clamps
    // to the last column and row.
    EXPECT_TRUE(click_reaches(1495, 895, 639, 399));
}

TEST_F(SdlWindowTest, SystemPointerShowsOnlyOverTheLetterbox) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "input"}));
    ASSERT_TRUE(display_.xdotool({"windowsize", std::to_string(window_), "1500", "900"}));
    ASSERT_TRUE(sized(1500, 900));
    // Moves the pointer and tells whether the system's pointer is visible half a second later.
    const auto pointer_at = [&](int x, int y) {
        display_.xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y)});
        bool seen = false;
        // Runs its full length on purpose: before the host has acted, the pointer still has its
        // former state, and leaving at the first reading would report that.
        for (int i = 0; i < 25; ++i) {  // the host acts on the motion at its next retrace
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen = display_.pointer_visible();
        }
        return seen;
    };
    EXPECT_FALSE(pointer_at(700, 400)) << "over the picture the program draws its own pointer";
    EXPECT_TRUE(pointer_at(20, 400)) << "over the letterbox";
    // The picture's own first pixel, which counts as picture and not as letterbox.
    EXPECT_FALSE(pointer_at(110, 50));
}

// The first and the last output pixel that show frame pixel `v` when `n` pixels are scaled to
// `out`, sampling each output pixel at its centre.
std::pair<int, int> block(int v, int out, int n) {
    int first = -1, last = -1;
    for (int o = 0; o < out; ++o)
        if ((2 * int64_t{o} + 1) * n / (2 * int64_t{out}) == v) {
            // o rises, so the first match is kept here and later ones just move the end.
            if (first < 0) first = o;
            last = o;
        }
    return {first, last};
}

TEST_F(SdlWindowTest, ClicksReachTheRightFramePixelsInEveryScaleAndAspect) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "input"}));
    struct Target { int x, y; };
    constexpr Target kTargets[] = {{0, 0}, {639, 399}, {123, 77}};
    // Square comes first because alt+a toggles: one press before the second round leaves 4:3 on
    // for its four scales.
    for (bool monitor : {false, true}) {
        if (monitor) key("alt+a");
        for (int scale = 1; scale <= 4; ++scale) {
            SCOPED_TRACE((monitor ? "4:3 at " : "square at ") + std::to_string(scale) + "x");
            key("alt+" + std::to_string(scale));
            const int w = 640 * scale, h = (monitor ? 480 : 400) * scale;
            ASSERT_TRUE(sized(w, h));
            // Both corners of the block of window pixels that shows each target.
            for (const Target& t : kTargets) {
                // For column 123 at 3x these are 369 and 371: one pixel further out on either side
                // would already be a neighbour, so a rounding error shows up here.
                const auto [x0, x1] = block(t.x, w, 640);
                const auto [y0, y1] = block(t.y, h, 400);
                EXPECT_TRUE(click_reaches(x0, y0, t.x, t.y));
                EXPECT_TRUE(click_reaches(x1, y1, t.x, t.y));
            }
            // A right click on the mixed corner, last column and first row, of another pixel's
            // block.
            const auto [rx, ry] = std::pair{block(17, w, 640).second, block(33, h, 400).first};
            EXPECT_TRUE(click_reaches(rx, ry, 17, 33, true));
        }
    }
}

// An empty byte list means that the key must give the program nothing.
struct KeyCase {
    const char* keys;   // as xdotool names them
    std::vector<int> bytes;
};

TEST_F(SdlWindowTest, KeysReachTheProgramAsPc98Codes) {
    // The virtual keyboard has no F13-F15: give them keys before the program reads the keymap.
    ASSERT_TRUE(display_.map_keysyms({0xFFCA, 0xFFCB, 0xFFCC}));
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "keys", "ready", "input"}));
    // Function keys arrive as 0xFF and a second byte. Shift adds 0x0F to that byte and Ctrl 0x1E:
    // F11 goes from 4B to 5A with Shift, F12 from 4C to 6A with Ctrl, F15 from 4F to 6D with Ctrl.
    const KeyCase kCases[] = {
        {"F13", {0xFF, 0x4D}},    {"F15", {0xFF, 0x4F}},     {"shift+F14", {0xFF, 0x5D}}, {"ctrl+F15", {0xFF, 0x6D}},
        {"Return", {0x0D}},       {"Escape", {0x1B}},        {"BackSpace", {0x08}},    {"Tab", {0x09}},
        {"Up", {0x1E}},           {"Down", {0x1F}},          {"Left", {0x1D}},         {"Right", {0x1C}},
        {"Insert", {0x12}},       {"Delete", {0x7F}},        {"Home", {0x0C}},         {"shift+Home", {0x0B}},
        {"End", {0x01}},          {"Next", {0x19}},          {"Prior", {0x1A}},        {"F1", {0xFF, 0x41}},
        {"F10", {0xFF, 0x4A}},    {"shift+F2", {0xFF, 0x51}}, {"ctrl+F3", {0xFF, 0x61}}, {"F11", {0xFF, 0x4B}},
        {"F12", {0xFF, 0x4C}},    {"shift+F11", {0xFF, 0x5A}}, {"ctrl+F12", {0xFF, 0x6A}}, {"a", {0x61}},
        {"shift+a", {0x41}},      {"space", {0x20}},         {"ctrl+c", {0x03}},       {"KP_Enter", {0x0D}},
        // The host's own keys never reach the program.
        {"alt+m", {}},            {"alt+minus", {}},         {"alt+equal", {}},
    };
    for (const KeyCase& c : kCases) {
        key(c.keys);
        EXPECT_EQ(bytes_until_marker(), c.bytes) << c.keys;
    }
}

TEST_F(SdlWindowTest, TypedTextArrivesAsShiftJis) {
    // Characters no key types, as an input method would commit them: each gets a key of its own
    // before the program starts, and the key is pressed by its symbol.
    struct TextCase {
        // For characters outside the older sets X uses 0x1000000 plus the Unicode code point, so
        // 0x1003042 is U+3042.
        unsigned long keysym;
        std::vector<int> bytes;
    };
    const TextCase kCases[] = {
        {0x1003042, {0x82, 0xA0}},  // あ
        {0x1006F22, {0x8A, 0xBF}},  // 漢
        {0x100FF71, {0xB1}},        // half-width ｱ: one byte
        {0x10000E9, {}},            // é: Shift-JIS has none, nothing arrives
    };
    // The keys are mapped in one call before the program starts, so the whole list is gathered
    // first.
    std::vector<unsigned long> syms;
    for (const TextCase& c : kCases) syms.push_back(c.keysym);
    ASSERT_TRUE(display_.map_keysyms(syms));
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "input"}));
    for (const TextCase& c : kCases) {
        // Room for "0x", seven digits as in the table and the closing zero; a longer value would
        // be cut, not written past the end.
        char name[16];
        std::snprintf(name, sizeof name, "0x%lx", c.keysym);
        key(name);
        EXPECT_EQ(bytes_until_marker(), c.bytes) << name;
    }
}

TEST_F(SdlWindowTest, MuteAndVolumeShowInTheTitle) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "input"}));
    key("alt+m");
    // Polls for up to two seconds and leaves the verdict to the EXPECT below, which prints the
    // title it found.
    for (int i = 0; i < 100 && display_.title(window_) != "window_probe - muted"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(display_.title(window_), "window_probe - muted");
    key("alt+minus");
    // Waits for the muted title to go, not for the new one to come, so a wrong title ends the wait
    // and appears in the failure. Turning the volume down also replaces "muted" in the title.
    for (int i = 0; i < 100 && display_.title(window_) == "window_probe - muted"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(display_.title(window_), "window_probe - volume 90%");
}

TEST_F(SdlWindowTest, ClosingTheWindowEndsTheProgramWithStatusOne) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "input"}));
    display_.close(window_);
    // wait_exit gives no value when the time runs out, and that is not equal to 1 either, so a
    // program that stays open fails here.
    EXPECT_EQ(probe_->wait_exit(kTimeoutMs), 1);
}

TEST_F(SdlWindowTest, ChildProgramDrawsRepaintsResizesAndClosesInTheSameWindow) {
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "run:window_probe pattern:5 ready input"}));
    // start() has already taken the parent's "ready", so this one comes from the child.
    ASSERT_TRUE(probe_->next("ready", kTimeoutMs)) << "the child did not start";
    // The parent drew pattern 0, so pattern 5 on screen can only be the child's work.
    EXPECT_TRUE(shows(0, 0, 1280, 800, 5)) << "the child's drawing is not on screen";
    key("alt+3");
    ASSERT_TRUE(sized(1920, 1200));
    EXPECT_TRUE(shows(0, 0, 1920, 1200, 5)) << "no repaint at the new size while the child runs";
    EXPECT_TRUE(click_reaches(3 * 600 + 1, 3 * 300 + 2, 600, 300));
    key("alt+Return");
    ASSERT_TRUE(sized(kScreenW, kScreenH));
    // Leaving fullscreen must bring back the 3x window set while the child ran, not the size the
    // parent started with.
    key("alt+Return");
    ASSERT_TRUE(sized(1920, 1200));
    display_.close(window_);
    EXPECT_EQ(probe_->wait_exit(kTimeoutMs), 1);
    // The parent prints this line when it carries on after its child. Closing the window has to
    // end the whole program instead, so it must not appear.
    for (const std::string& l : probe_->lines()) EXPECT_FALSE(l.starts_with("child ended")) << "the parent went on";
}

// A child that hangs (it never calls the machine again): the parent still looks after the
// window, and closing it ends both, the child reaped.
TEST_F(SdlWindowTest, ClosingTheWindowEndsAHungChildToo) {
    // The hanging child draws nothing, so the picture to repaint further down is still the
    // parent's pattern 3.
    ASSERT_NO_FATAL_FAILURE(start({"pattern:3", "ready", "run:window_probe hang"}));
    const std::optional<std::string> hanging = probe_->next("hanging ", kTimeoutMs);
    ASSERT_TRUE(hanging) << "the child did not start";
    // The line is "hanging " and the child's process id; the prefix is eight characters long.
    const int child = std::stoi(hanging->substr(8));
    key("alt+3");
    ASSERT_TRUE(sized(1920, 1200)) << "no resize while the child hangs";
    EXPECT_TRUE(shows(0, 0, 1920, 1200, 3)) << "no repaint at the new size while the child hangs";
    display_.close(window_);
    EXPECT_EQ(probe_->wait_exit(kTimeoutMs), 1);
    // A dead process that nobody has waited for keeps its entry in /proc. The entry being gone
    // shows that the child was reaped as well as ended.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(child))) << "the hung child outlived the window";
}

// --- Comforts: screenshots, fast-forward, the time of day, recorded sessions -----------------

// Waits until the window's title satisfies `ok`; the title it had last.
template <class Pred>
std::string title_when(VirtualDisplay& d, Window w, Pred ok) {
    // Returned even if `ok` never held, so callers have to check it; their failure then shows the
    // actual title.
    std::string t;
    for (int i = 0; i < kTimeoutMs / 20; ++i) {
        t = d.title(w);
        if (ok(t)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return t;
}

std::vector<std::string> lines_of(const std::filesystem::path& p) {
    // A file that cannot be opened gives an empty list, which then fails the caller's comparison
    // instead of throwing.
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The sound requests a recording noted ("# RETRACE play NAME accepted" and so on), in the
// sound log's form.
std::vector<std::string> recorded_sounds(const std::filesystem::path& script) {
    std::vector<std::string> out;
    // A digit after "# " tells these notes from other comment lines: "# 30 stop" is kept as "30
    // stop". The size is checked before l[2] is read, and the cast is there because isdigit is
    // undefined for negative values.
    for (const std::string& l : lines_of(script))
        if (l.size() > 2 && l.starts_with("# ") && std::isdigit(static_cast<unsigned char>(l[2]))) out.push_back(l.substr(2));
    return out;
}

TEST_F(SdlWindowTest, AltSWritesTheFrameIntoThePicturesFolderAndSaysWhere) {
    const auto pics = dir_ / "pictures";
    ASSERT_NO_FATAL_FAILURE(start({"pattern:5", "ready", "input"}, {"XDG_PICTURES_DIR=" + pics.string()}));
    EXPECT_FALSE(std::filesystem::exists(pics)) << "nothing is written before the player asks";
    key("alt+s");
    const std::string t = title_when(display_, window_, [](const std::string& s) { return s.find("saved") != std::string::npos; });
    ASSERT_TRUE(t.starts_with("window_probe - saved " + pics.string() + "/window_probe-")) << t;
    // What follows the prefix is the full path, so the test opens the file the player is told
    // about.
    const std::string path = t.substr(std::string("window_probe - saved ").size());
    ASSERT_TRUE(t.ends_with(".png")) << t;
    int w = 0, h = 0;
    const std::vector<uint32_t> png = host::read_png(path, w, h);
    // The size has to be right before the loop below, whose index is computed for rows of 640
    // pixels.
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 400);
    // Steps of 7 and 5 check 58 rows of 128 pixels, spread over the whole frame, instead of all
    // 256000.
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(png[static_cast<size_t>(y * 640 + x)] & 0xFFFFFF, pattern_rgb(x, y, 5)) << x << "," << y;
    // A second one beside it, the first left alone; the title goes back to the program's name.
    key("alt+s");
    // The title cannot serve as the signal here, as it may still say "saved" from the first shot,
    // so the files are counted.
    for (int i = 0; i < 100 && std::distance(std::filesystem::directory_iterator(pics), {}) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pics), {}), 2);
}

TEST_F(SdlWindowTest, AScreenshotFolderThatCannotBeWrittenIsReportedAndTheGameGoesOn) {
    // A plain file where a folder is needed makes the creation fail for any user, root included.
    std::ofstream(dir_ / "file") << "not a folder";
    ASSERT_NO_FATAL_FAILURE(start({"pattern:5", "ready", "input"}, {"XDG_PICTURES_DIR=" + (dir_ / "file" / "pics").string()}));
    key("alt+s");
    const std::string t = title_when(display_, window_, [](const std::string& s) { return s.find("screenshot") != std::string::npos; });
    EXPECT_TRUE(t.starts_with("window_probe - no screenshot: cannot make ")) << t;
    EXPECT_TRUE(probe_->next("pc98: no screenshot: cannot make ", kTimeoutMs)) << "nothing on standard error";
    // Window point (200, 120) at 2x is frame pixel (100, 60). The answer shows that the program
    // still takes input after the failed shot.
    EXPECT_TRUE(click_reaches(2 * 100, 2 * 60, 100, 60)) << "the program stopped";
}

TEST_F(SdlWindowTest, TheClockStartsAtTheHostsLocalTimeOfDay) {
    // Taken before the launch, so the program's clock can be ahead by the start-up time; the check
    // at the end allows ten seconds.
    const std::time_t before = std::time(nullptr);
    ASSERT_NO_FATAL_FAILURE(start({"ready", "time", "input"}, {}, false));
    const auto line = probe_->next("time ", kTimeoutMs);
    ASSERT_TRUE(line);
    unsigned h = 0, m = 0, sec = 0, cc = 0;
    ASSERT_EQ(std::sscanf(line->c_str(), "time %u:%u:%u.%u", &h, &m, &sec, &cc), 4) << *line;
    std::tm local{};
    localtime_r(&before, &local);
    const long got = static_cast<long>((h * 60 + m) * 60 + sec);
    const long want = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    // The remainder takes care of midnight. Started at 23:59:58 and read at 00:00:03, the clocks
    // differ by 86395, and 86395 % 86390 is 5. Away from midnight a small difference passes
    // through unchanged.
    EXPECT_LE(std::labs(got - want) % (24 * 3600 - 10), 10) << *line;
}

TEST_F(SdlWindowTest, FastForwardReachesTheSameRequestsSoonerWhileAltFIsHeld) {
    // 15 s of machine time between the first request and the last.
    write_file((dir_ / "loop.vgm").string(), psg_tone_vgm(0.25, true));
    write_file((dir_ / "once.vgm").string(), psg_tone_vgm(0.25, false));
    const auto script = dir_ / "session.script";
    // The waits add up to 932 retraces, about 16.5 s at some 56.4 a second. From the first play to
    // the stop are 564, and to the second play 564 + 282 = 846.
    ASSERT_NO_FATAL_FAILURE(start({"pattern:1", "ready", "wait:30", "play:loop.vgm", "wait:564", "stop", "wait:282",
                                   "play:once.vgm", "pattern:2", "wait:56"},
                                  {"PC98_RECORD=" + script.string()}));
    const auto t0 = std::chrono::steady_clock::now();
    // Pressed and not released: fast-forward lasts as long as the key is held, so key(), which
    // lets go again, would not do.
    ASSERT_TRUE(display_.xdotool({"keydown", "alt+f"}));
    const std::string t = title_when(display_, window_, [](const std::string& s) { return s.ends_with(" - 8x"); });
    EXPECT_EQ(t, "window_probe - 8x");
    // Pattern 2 is drawn just before the last wait, so seeing it means that the script has run
    // nearly to its end.
    EXPECT_TRUE(shows(0, 0, 1280, 800, 2)) << "the scene's last screen";
    const auto status = probe_->wait_exit(15000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The virtual keyboard would go on holding the keys after the program has ended.
    display_.xdotool({"keyup", "f", "keyup", "alt"});
    ASSERT_EQ(status, 0);
    // 5.5 s is a third of the machine time. A full 8x would need about 2 s, so a busy machine has
    // room before this fails.
    EXPECT_LT(seconds, 16.5 / 3) << "fast-forward took " << seconds << " s for 16.5 s of machine time";
    // The requests on their retraces as at normal speed: 564 and 846 retraces after the first.
    const std::vector<std::string> sounds = recorded_sounds(script);
    ASSERT_EQ(sounds.size(), 3u);
    unsigned long r0 = 0, r1 = 0, r2 = 0;
    // %31s leaves the 32nd byte for the closing zero; the two numbers have to change together.
    char name0[32] = {}, name2[32] = {};
    ASSERT_EQ(std::sscanf(sounds[0].c_str(), "%lu play %31s accepted", &r0, name0), 2) << sounds[0];
    ASSERT_EQ(std::sscanf(sounds[1].c_str(), "%lu stop", &r1), 1) << sounds[1];
    ASSERT_EQ(std::sscanf(sounds[2].c_str(), "%lu play %31s accepted", &r2, name2), 2) << sounds[2];
    EXPECT_STREQ(name0, "loop.vgm");
    EXPECT_STREQ(name2, "once.vgm");
    // Compares distances between requests, not retrace numbers, because the first play does not
    // fall on a fixed retrace.
    EXPECT_EQ(r1 - r0, 564u);
    EXPECT_EQ(r2 - r0, 846u);
}

TEST_F(SdlWindowTest, AGamepadMovesThePointerSmoothlyAndClicksAndPagesWithItsButtons) {
    // The probe attaches SDL's virtual controller in its own process (it exists nowhere else)
    // and drives it; it reports where the pointer went and what reached the program.
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "gamepad"}));
    std::vector<std::pair<int, int>> at;
    // Six reports in a fixed order: the start, after the stick to the right, after a slight push,
    // after the d-pad down, and after two moves to the left.
    for (int i = 0; i < 6; ++i) {
        const auto l = probe_->next("where ", kTimeoutMs);
        ASSERT_TRUE(l) << "no pointer report; the probe said: " << (probe_->lines().empty() ? "" : probe_->lines().back());
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(l->c_str(), "where %d %d", &x, &y), 2);
        at.emplace_back(x, y);
    }
    EXPECT_EQ(at[0], std::pair(100, 200)) << "where the program put the pointer";
    EXPECT_GT(at[1].first - at[0].first, 40) << "the stick pushed right for half a second";
    EXPECT_LT(at[1].first - at[0].first, 400);
    EXPECT_EQ(at[1].second, at[0].second);
    EXPECT_EQ(at[2], at[1]) << "a stick barely off centre moves nothing";
    EXPECT_GT(at[3].second - at[2].second, 40) << "the d-pad held down";
    EXPECT_EQ(at[3].first, at[2].first);
    const int first = at[3].first - at[4].first, second = at[4].first - at[5].first;
    EXPECT_GT(first, 40);
    // With acceleration the second move to the left covers more than the first. It may be cut
    // short by the frame's left edge, in which case the pointer stands at 0.
    EXPECT_TRUE(second > first || at[5].first == 0) << "no acceleration: " << first << " then " << second;
    // The pointer has come to rest, so the clicks that follow must report the place of the last
    // "where".
    const std::string where = std::to_string(at[5].first) + " " + std::to_string(at[5].second);
    ASSERT_TRUE(probe_->next("button a", kTimeoutMs));
    EXPECT_EQ(probe_->next("click ", kTimeoutMs).value_or(""), "click " + where) << "A: the left button";
    EXPECT_EQ(probe_->next("right ", kTimeoutMs).value_or(""), "right " + where) << "B: the right button";
    EXPECT_EQ(probe_->next("key ", kTimeoutMs).value_or(""), "key 1B") << "Start: ESC";
    EXPECT_EQ(probe_->next("key ", kTimeoutMs).value_or(""), "key 0D") << "right shoulder: RETURN";
    EXPECT_EQ(probe_->next("key ", kTimeoutMs).value_or(""), "key 0D") << "left shoulder: RETURN";
    ASSERT_TRUE(probe_->next("button x", kTimeoutMs));
    ASSERT_TRUE(probe_->next("button a again", kTimeoutMs));
    // An empty prefix fits any line, so this takes the very next one and shows that nothing came
    // between the button and its click.
    const auto tail = probe_->next("", kTimeoutMs);
    EXPECT_EQ(tail.value_or(""), "click " + where) << "a controller plugged in again works";
    EXPECT_TRUE(probe_->next("gamepad done", kTimeoutMs));
    // Nothing else reached the program: X is no button of ours.
    const auto& lines = probe_->lines();
    // Searches everything the probe has said. "button a again" was found above, after "button x",
    // so x + 1 is a line that exists.
    const auto x = std::find(lines.begin(), lines.end(), "button x");
    ASSERT_NE(x, lines.end());
    EXPECT_EQ(*(x + 1), "button a again");
}

// The game itself in a window, recorded, and replayed headless by pc98run.
class SdlRecordedGameTest : public SdlWindowTest {
protected:
    // Does the work of start() for the game, which prints no "ready": the appearance of its window
    // is the signal instead. It runs in its data folder.
    void start_game(const std::vector<std::string>& env) {
        std::vector<std::string> e = env;
        e.push_back("DISPLAY=" + display_.name());
        e.push_back("SDL_VIDEODRIVER=x11");
        e.push_back("SDL_AUDIODRIVER=dummy");
        // At 1x window points equal frame pixels, so the coordinates passed to click() are the
        // game's own.
        e.push_back("PC98_SCALE=1");
        const char* asan = std::getenv("ASAN_OPTIONS");
        e.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
        probe_ = std::make_unique<Probe>(std::vector<std::string>{}, e, GAME_DIR, std::vector<std::string>{},
                                         std::string(GAME_DIR) + "/orba1");
        const auto w = display_.find_window(probe_->pid(), "orba1", 10000);
        ASSERT_TRUE(w) << "the game's window did not appear";
        window_ = *w;
        display_.xdotool({"windowactivate", "--sync", std::to_string(window_)});
    }
    void click(int x, int y) {
        // Returns without waiting for an effect, since the game does not report its clicks; the
        // test sleeps after each one.
        display_.xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y), "click", "1"});
    }
};

TEST_F(SdlRecordedGameTest, ASessionRecordedInTheWindowReplaysHeadlessToTheSamePicture) {
    if (!std::filesystem::exists(std::string(GAME_DIR) + "/orba1")) GTEST_SKIP() << "the game is not built";
    const auto script = dir_ / "session.script", pics = dir_ / "pictures", dump = dir_ / "replay";
    ASSERT_NO_FATAL_FAILURE(start_game({"PC98_RECORD=" + script.string(), "XDG_PICTURES_DIR=" + pics.string()}));
    // The opening fast-forwarded to the main menu, then the preview and its first pages.
    ASSERT_TRUE(display_.xdotool({"keydown", "alt+f"}));
    // Fixed sleeps stand in for signals from the game. They need not be exact, because the replay
    // follows what was recorded and not these times.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(display_.xdotool({"keyup", "f", "keyup", "alt"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(346, 174);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    click(300, 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    key("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    display_.xdotool({"mousemove", "--window", std::to_string(window_), "123", "234"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    key("alt+s");
    const std::string t = title_when(display_, window_, [](const std::string& s) { return s.find("saved") != std::string::npos; });
    ASSERT_TRUE(t.starts_with("orba1 - saved ")) << t;
    // The replay names its picture after the same stem, so this path serves to find both files.
    const std::filesystem::path shot = t.substr(std::string("orba1 - saved ").size());
    display_.close(window_);
    EXPECT_EQ(probe_->wait_exit(kTimeoutMs), 1) << "closing ends the game as its quit does";

    const std::vector<std::string> recorded = lines_of(script);
    ASSERT_FALSE(recorded.empty());
    EXPECT_TRUE(std::any_of(recorded.begin(), recorded.end(), [](const std::string& l) { return l.starts_with("clock "); }));
    // Looks from the end of the script and passes over "#" lines, where the sounds are noted, to
    // the last real instruction.
    const auto last = std::find_if(recorded.rbegin(), recorded.rend(), [](const std::string& l) { return !l.starts_with("#"); });
    EXPECT_EQ(*last, "close") << "the game's own requests as it quits come after";
    // Runs the game again without a window, fed by the recorded script, and collects pictures and
    // the sound log in `dump`. The 600 seconds are handed to the runner as its limit; the wait
    // below gives up after 60.
    Probe replay({"--headless", "--script", script.string(), "--dump", dump.string(), "--max-seconds", "600", "--",
                  "./orba1"},
                 {"ASAN_OPTIONS=" + std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "")},
                 GAME_DIR, {}, PC98RUN_PATH);
    EXPECT_EQ(replay.wait_exit(60000), 1) << "the replay did not end as the session did";
    // Gathered before the checks so that a missing picture can be reported together with what the
    // replay printed.
    std::string said;
    for (const std::string& l : replay.lines()) said += "\n  " + l;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const auto window_frame = host::read_png(shot.string(), w1, h1);
    const auto replay_frame = host::read_png((dump / shot.stem()).string() + ".png", w2, h2);
    ASSERT_EQ(w1, 640);
    ASSERT_EQ(w2, 640) << "no screenshot in the replay; it said:" << said;
    EXPECT_TRUE(window_frame == replay_frame) << "the replay's picture differs from the window's";
    // Compares the requests line by line, retrace numbers included, so the replay must ask for the
    // same sounds at the same moments.
    EXPECT_EQ(lines_of(dump / "sound.log"), recorded_sounds(script)) << "the sound requests differ";
}

// Measured in a plain build only: the sanitizers multiply the cost of everything the host does.
#if defined(__SANITIZE_ADDRESS__)
#define PC98_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Some compilers define __SANITIZE_ADDRESS__, others answer through __has_feature. The question
// sits in an #if of its own because a compiler without __has_feature could not parse the call on
// the #elif line.
#define PC98_SANITIZED 1
#endif
#endif

TEST_F(SdlWindowTest, WaitingAtAPromptUsesUnderFivePercentOfACore) {
#ifdef PC98_SANITIZED
    GTEST_SKIP() << "measured in a build without sanitizers";
#endif
    // Ten seconds at a blinking prompt, start-up included, as GNU time counts them.
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/time")) << "GNU time is not installed (scripts/deps installs it)";
    // 564 retraces are about ten seconds. GNU time wraps the probe and prints user, system and
    // elapsed seconds on a line starting with "cpu ".
    ASSERT_NO_FATAL_FAILURE(start({"pattern:0", "ready", "prompt:564"}, {}, false,
                                  {"/usr/bin/time", "-f", "cpu %U %S %e"}));
    // The "cpu" line is printed after the probe has ended, so the wait comes first and the line is
    // then read with no timeout.
    ASSERT_EQ(probe_->wait_exit(20000), 0);
    const auto line = probe_->next("cpu ", 0);
    ASSERT_TRUE(line);
    double user = 0, system = 0, elapsed = 0;
    ASSERT_EQ(std::sscanf(line->c_str(), "cpu %lf %lf %lf", &user, &system, &elapsed), 3) << *line;
    // A prompt that returned early would make the share below meaningless, so the full length is
    // checked first.
    EXPECT_GE(elapsed, 9.9);
    std::printf("waiting at a prompt: %.1f%% of a core (user %.2f s, system %.2f s in %.2f s)\n",
                100 * (user + system) / elapsed, user, system, elapsed);
    // User and system time together against elapsed time: 0.3 s in 10 s would be 3%.
    EXPECT_LT((user + system) / elapsed, 0.05) << "user " << user << " s, system " << system << " s in " << elapsed
                                               << " s";
}

// --- Audio ----------------------------------------------------------------------------------------

class SdlAudioTest : public SdlWindowTest {
protected:
    // The recording is raw and carries no rate of its own. Seconds and pitch are worked out with
    // this number, so it has to match what the host plays.
    static constexpr int kRate = 44100;

    // Runs the probe to its end with SDL's disk audio driver; the samples it played (stereo).
    std::vector<int16_t> play(const std::vector<std::string>& steps) {
        const std::string out = (dir_ / "audio.raw").string();
        // The disk driver writes the samples to `out` instead of playing them. No window is waited
        // for.
        start(steps, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + out}, false);
        // A failed ASSERT inside start() leaves start() only, so without this check the code would
        // go on with a probe that may not be running.
        if (HasFatalFailure()) return {};
        const auto status = probe_->wait_exit(15000);
        EXPECT_EQ(status, 0);
        std::ifstream in(out, std::ios::binary);
        // Left and right samples alternate, so even indexes are the left channel and a moment in
        // time takes two entries.
        std::vector<int16_t> s;
        int16_t v = 0;
        while (in.read(reinterpret_cast<char*>(&v), sizeof v)) s.push_back(v);
        return s;
    }
    static int peak(std::span<const int16_t> s) {
        int p = 0;
        // Widened to int first, as -32768 has no positive counterpart in 16 bits.
        for (int16_t v : s) p = std::max(p, std::abs(int{v}));
        return p;
    }
    // Seconds from `from` to `to` of a stereo recording.
    static std::span<const int16_t> part(const std::vector<int16_t>& s, double from, double to) {
        // Doubling after the cut to a whole number keeps the index even, so a part begins on the
        // left channel. Times past the end are clamped, giving a shorter or empty part; `from`
        // must not be negative or later than `to`.
        const auto at = [&](double t) { return std::min(s.size(), 2 * static_cast<size_t>(t * kRate)); };
        return std::span(s).subspan(at(from), at(to) - at(from));
    }
    static double crossings_per_second(std::span<const int16_t> s) {
        // Counts sign changes in the left channel. A tone crosses zero twice a period, so 440 Hz
        // gives 880. The part must not be empty, since the result is divided by its length.
        int n = 0;
        for (size_t i = 2; i < s.size(); i += 2) n += (s[i] >= 0) != (s[i - 2] >= 0);
        return n * static_cast<double>(kRate) / static_cast<double>(s.size() / 2);
    }

    // When a recording sounds (the left channel at 1000 or more), in seconds from its start.
    // Times are taken from the sound itself: a busy machine may start the device late.
    struct Heard {
        double first = -1, last = -1;   // first and last loud sample; -1 when all is quiet
        double longest_gap = 0;         // the longest quiet stretch between them
        double seconds = 0;             // the whole recording
        double span() const { return last - first; }
        // With nothing heard, last is -1 and this comes out longer than the recording, so the
        // tests first check that `first` is not negative.
        double after() const { return seconds - last; }
    };
    static Heard heard(const std::vector<int16_t>& s) {
        Heard h;
        h.seconds = static_cast<double>(s.size() / 2) / kRate;
        size_t last_loud = 0;
        for (size_t i = 0; i < s.size(); i += 2) {
            if (std::abs(int{s[i]}) < 1000) continue;
            const double t = static_cast<double>(i / 2) / kRate;
            // The first loud sample sets the start and counts no gap, so silence before the sound
            // is not taken for a break. Later ones measure the distance to the loud sample before
            // them, in pairs of samples.
            if (h.first < 0) h.first = t;
            else h.longest_gap = std::max(h.longest_gap, static_cast<double>((i - last_loud) / 2) / kRate);
            h.last = t;
            last_loud = i;
        }
        return h;
    }
};

TEST_F(SdlAudioTest, BuzzerSoundsASquareOfAbout2kHz) {
    // One second of beep, then a second of silence.
    const auto s = play({"ready", "beep:56", "wait:56"});
    const Heard h = heard(s);
    ASSERT_GE(h.first, 0) << "the buzzer never reached the audio device";
    EXPECT_NEAR(h.span(), 1.0, 0.3);
    EXPECT_LT(h.longest_gap, 0.01) << "the tone broke off";
    // Measured from 0.1 s after the first loud sample, to stay clear of both ends of the beep. 2
    // kHz crosses zero 4000 times a second.
    EXPECT_NEAR(crossings_per_second(part(s, h.first + 0.1, h.first + 0.6)), 4000, 200);
    EXPECT_GT(h.after(), 0.2) << "the buzzer did not stop";
}

TEST_F(SdlAudioTest, LoopedTunePlaysOnAndStopEndsIt) {
    write_file((dir_ / "loop.vgm").string(), psg_tone_vgm(0.25, true));
    // 112 retraces are about two seconds, or eight rounds of the quarter-second tune; without
    // looping the sound would end after the first.
    const auto s = play({"ready", "play:loop.vgm", "wait:112", "stop", "wait:56"});
    ASSERT_TRUE(std::find(probe_->lines().begin(), probe_->lines().end(), "play accepted") != probe_->lines().end());
    const Heard h = heard(s);
    ASSERT_GE(h.first, 0) << "the tune never reached the audio device";
    // Two seconds of a quarter-second tune, without a break; after the stop, silence.
    EXPECT_GT(h.span(), 1.5);
    EXPECT_LT(h.longest_gap, 0.05);
    // 880 crossings a second are a tone of 440 Hz.
    EXPECT_NEAR(crossings_per_second(part(s, h.first + 0.5, h.first + 1.0)), 880, 60);
    EXPECT_GT(h.after(), 0.2) << "the stop did not silence the tune";
}

TEST_F(SdlAudioTest, TheGamesOwnMusicReachesTheAudioFile) {
    // Whichever music file the data set built first: made by our MML compiler, not by this test.
    std::filesystem::path tune;
    // A folder is listed in no set order. Taking the smallest path picks the same tune on every
    // run over the same files.
    for (const auto& e : std::filesystem::directory_iterator(GAME_DIR))
        if (e.path().extension() == ".o" && (tune.empty() || e.path() < tune)) tune = e.path();
    if (tune.empty()) GTEST_SKIP() << "no music in " << GAME_DIR;
    // The play step gets a bare file name, so the tune is copied into the probe's folder, as the
    // tests with generated tunes write theirs there.
    std::filesystem::copy_file(tune, dir_ / tune.filename());
    const auto s = play({"ready", "play:" + tune.filename().string(), "wait:56"});
    ASSERT_TRUE(std::find(probe_->lines().begin(), probe_->lines().end(), "play accepted") != probe_->lines().end())
        << tune;
    // The tune's notes and length are not known here, so the test asks just for something clearly
    // louder than silence.
    EXPECT_GT(peak(s), 500) << tune << " played silence";
}

TEST_F(SdlAudioTest, AChildsMusicPlaysOnAfterItEnds) {
    // One sound driver for the machine: the child's tune replaces the parent's silence, and,
    // like a resident driver's, it goes on after the child has ended.
    write_file((dir_ / "loop.vgm").string(), psg_tone_vgm(0.25, true));
    // The child stays about one second after starting the tune and the parent another one and a
    // half. A sound of more than 1.8 s must therefore have outlived the child.
    const auto s = play({"ready", "run:window_probe play:loop.vgm wait:56", "wait:84"});
    ASSERT_TRUE(std::find(probe_->lines().begin(), probe_->lines().end(), "child ended 0") != probe_->lines().end());
    const Heard h = heard(s);
    ASSERT_GE(h.first, 0) << "the child's tune never reached the audio device";
    EXPECT_GT(h.span(), 1.8) << "the tune stopped with the child";
    // Nobody stops the tune, so it has to sound almost to the end of the recording.
    EXPECT_LT(h.after(), 0.2);
}

TEST_F(SdlAudioTest, TuneWithoutLoopPlaysOnce) {
    write_file((dir_ / "once.vgm").string(), psg_tone_vgm(0.25, false));
    // The wait is about two seconds against a quarter second of tune, so a wrong repeat would show
    // as a longer span and less silence after it.
    const auto s = play({"ready", "play:once.vgm", "wait:112"});
    const Heard h = heard(s);
    ASSERT_GE(h.first, 0) << "the tune never reached the audio device";
    EXPECT_NEAR(h.span(), 0.25, 0.1);
    EXPECT_GT(h.after(), 1.0);
}

TEST_F(SdlAudioTest, MutedFromTheStartPlaysSilence) {
    const std::string out = (dir_ / "audio.raw").string();
    // Calls start() directly because play() passes no further environment variables, and PC98_MUTE
    // has to be set before the probe runs.
    ASSERT_NO_FATAL_FAILURE(start({"ready", "beep:30"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + out, "PC98_MUTE=1"}, false));
    EXPECT_EQ(probe_->wait_exit(kTimeoutMs), 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // all_of is true for an empty list, so without this check a device that was never opened would
    // pass as silence.
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; }));
}

TEST_F(SdlAudioTest, WithoutAnAudioDeviceTheProgramRunsSilentlyAndSaysSoOnce) {
    write_file((dir_ / "loop.vgm").string(), psg_tone_vgm(0.25, true));
    // SDL knows no driver of this name, so opening the device fails. A beep, a play and a stop
    // follow, giving the host several occasions to repeat its message.
    ASSERT_NO_FATAL_FAILURE(start({"ready", "beep:5", "play:loop.vgm", "wait:5", "stop"}, {"SDL_AUDIODRIVER=no-such-driver"}, false));
    EXPECT_EQ(probe_->wait_exit(kTimeoutMs), 0);
    int said = 0;
    for (const std::string& l : probe_->lines()) {
        if (l.find("audio") != std::string::npos) ++said;
        // Besides the message, just "ready" and the answers to play may appear, so complaints in
        // other words are caught too.
        EXPECT_TRUE(l == "ready" || l.starts_with("play ") || l.starts_with("pc98: no audio device")) << l;
    }
    EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace pc98::test
