// The game's system menu, quit question and yes/no question as drawn over a picture, compared
// with a golden image byte for byte. UPDATE_GOLDEN=1 rewrites the image after a change that is
// meant (look at it first).
#include <cstdlib>
#include <vector>

#include "host/dump.h"
#include "machine/renderer.h"
#include "screen/graphics.h"
#include "shell/windows.h"
#include "ui_fixture.h"

namespace game {
namespace {

using testing::UiTest;

class GoldenTest : public UiTest {
protected:
    // A colourful stand-in for a picture: stripes of all sixteen colours, rings and a diagonal.
    void draw_picture() {
        graphics_color(0, 0, 7, 2);
        for (int16_t i = 0; i < 16; ++i) {
            graphics_line(static_cast<int16_t>(i * 40), 0, static_cast<int16_t>(i * 40 + 39), 399, i, 2, 1, i);
        }
        for (int16_t r = 20; r <= 180; r += 20) graphics_circle(560, 180, r, r, static_cast<int16_t>(r / 20 + 3), 0);
        graphics_line(0, 399, 639, 0, 15, 0, 0);
        set_text_attr(7);
        text_puts_at(2, 1, "picture");
    }
    // Runs the window at 0,0 with the game's flags, takes the frame, and closes it with ESC.
    std::vector<uint32_t> shoot(Window* w) {
        std::vector<uint32_t> frame(pc98::kFramePixels);
        at(20, [this, &frame] {
            pc98::render_frame(m.state(), pc98::FrameSpan(frame.data(), pc98::kFramePixels));
            m.key_bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("\x1b"), 1));
        });
        EXPECT_EQ(run_window(0, 0, kOpenGame, w), 0x51B);
        return frame;
    }
};

TEST_F(GoldenTest, TheGamesMenusOverAPicture) {
    std::vector<uint32_t> image;
    for (Window* w : {&system_menu_window, &quit_question_window, &yes_no_window}) {
        text_clear_rect(0, 0, 79, 24);
        draw_picture();
        const std::vector<uint32_t> frame = shoot(w);
        image.insert(image.end(), frame.begin(), frame.end());
    }
    const int width = pc98::kScreenWidth, height = 3 * pc98::kScreenHeight;
    const std::string path = std::string(UI_GOLDEN_DIR) + "/menus.png";
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(pc98::host::write_png(path, image, width, height));
        GTEST_SKIP() << "golden image rewritten: " << path;
    }
    int w = 0, h = 0;
    const std::vector<uint32_t> golden = pc98::host::read_png(path, w, h);
    ASSERT_EQ(w, width) << path;
    ASSERT_EQ(h, height);
    size_t differing = 0;
    for (size_t i = 0; i < image.size(); ++i) differing += (golden[i] | 0xFF000000u) != (image[i] | 0xFF000000u);
    EXPECT_EQ(differing, 0u) << "pixels differ from " << path;
}

}  // namespace
}  // namespace game
