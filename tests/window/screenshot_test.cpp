// Screenshots: which folder they go to, how they are named, and what a folder that cannot be
// written gives.
#include "host/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/dump.h"
#include "machine/types.h"

namespace pc98::host {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder of its own under the test temp folder, and removes it afterwards
// whatever the outcome.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs at the same time apart. Removing first clears what an
        // earlier process with the same id left behind.
        dir_ = fs::path(::testing::TempDir()) / ("screenshot_test." + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // pictures_dir reads it; a second call replaces the old text.
        std::ofstream(p) << text;
    }
    fs::path dir_;
};

// The steps build on one another: the file under home, once written, stays there and still names
// Bilder when the later cases expect something else.
TEST_F(ScreenshotTest, PicturesFolderFromTheEnvironmentThenUserDirsThenHome) {
    const std::string home = (dir_ / "home").string(), config = (dir_ / "config").string();
    EXPECT_EQ(pictures_dir("/srv/pics", config.c_str(), home.c_str()), "/srv/pics");
    EXPECT_EQ(pictures_dir(nullptr, nullptr, home.c_str()), home + "/Pictures") << "no user-dirs.dirs";
    write(home + "/.config/user-dirs.dirs", "# a comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(pictures_dir(nullptr, nullptr, home.c_str()), home + "/Bilder");
    write(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"/data/photos\"\n");
    EXPECT_EQ(pictures_dir(nullptr, config.c_str(), home.c_str()), "/data/photos") << "XDG_CONFIG_HOME first";
    EXPECT_EQ(pictures_dir("relative/pics", config.c_str(), home.c_str()), "/data/photos") << "a relative path is no folder";
    // Home's own file still says Bilder, yet the answer is Pictures: an unusable entry in the
    // config folder does not lead on to the file under home.
    write(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(pictures_dir(nullptr, config.c_str(), home.c_str()), home + "/Pictures") << "the home itself: disabled";
    write(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"pics\"\n");
    EXPECT_EQ(pictures_dir(nullptr, config.c_str(), home.c_str()), home + "/Pictures");
    EXPECT_EQ(pictures_dir(nullptr, nullptr, nullptr), "");
}

TEST_F(ScreenshotTest, AnIndexedPngNamedByProgramAndTimeNeverReplacingOne) {
    std::vector<uint32_t> frame(kFramePixels);
    // The colour depends on the column alone and keeps the top four bits of a channel: column
    // 0x123 gives 0x1242423, cut to 0x242423, then 0x202020. That makes 32 colours, few enough for
    // a palette.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<uint32_t>((i % 640) * 0x10101 % 0x1000000 & 0xF0F0F0);
    const std::string pics = (dir_ / "new" / "Pictures").string();  // made when missing
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 21;
    t.tm_hour = 3;
    t.tm_min = 45;
    t.tm_sec = 12;
    // With -1 mktime works out daylight saving itself, so 03:45:12 stays the local time in the
    // file name.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    const ShotResult a = save_screenshot(frame, pics, "orba1", when);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.path, pics + "/orba1-20261221-034512.png");
    const ShotResult b = save_screenshot(frame, pics, "orba1", when);
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.path, pics + "/orba1-20261221-034512-2.png");
    int w = 0, h = 0;
    EXPECT_EQ(read_png(a.path, w, h), frame);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    std::ifstream in(a.path, std::ios::binary);
    // Signature 8 bytes, chunk length 4, chunk type 4, width 4, height 4 and bit depth 1 make 25,
    // so the colour type is at index 25.
    std::string head(26, '\0');
    in.read(head.data(), 26);
    EXPECT_EQ(head[25], 3) << "colour type: palette";
}

TEST_F(ScreenshotTest, AFolderThatCannotBeMadeGivesAReason) {
    // A plain file in the folder's place stops even root, whom missing write permission would not.
    write(dir_ / "file", "not a folder");
    const std::vector<uint32_t> frame(kFramePixels);
    const ShotResult r = save_screenshot(frame, (dir_ / "file" / "Pictures").string(), "orba1", 0);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot"), std::string::npos) << r.error;
    EXPECT_FALSE(save_screenshot(frame, "", "orba1", 0).ok);
}

}  // namespace
}  // namespace pc98::host
