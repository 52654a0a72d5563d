#include "shell/windows.h"

#include <array>

#include "casino/casino.h"
#include "machine/sjis.h"
#include "shell/shell.h"
#include "sound/music.h"
#include "ui/window_table.h"

namespace game {

namespace {

// --- Main menu ----------------------------------------------------------------------------------
// Quirk kept: the rows of buttons share rows 222-224 and the columns touch; regions are tested
// in this order, so the upper row and the earlier button take such a click.
constexpr std::array kMainMenuRegions = {
    region(271, 125, 421, 223, scene_preview),  region(137, 223, 264, 332, scene_shooting),
    region(276, 222, 412, 332, run_horse_race), region(136, 120, 268, 224, scene_casino),
    region(427, 230, 556, 335, quit_game),      region(428, 124, 556, 222, scene_staff),
};

// --- System menu: a box filled with the dither of colours 5 and 6, bordered in colour 2, and a
// frame in colour 1 inside it.
constexpr std::array<uint16_t, 12> kSystemMenuCommands = {
    draw_head(3, 2, 0, kDrawPattern), 520, 88, 634, 228, 0x56,
    draw_head(2, 1), 524, 92, 630, 224,
    0,
};
constexpr TextLabel kSystemMenuLabels[] = {
    {69, 6, 1, pc98::sjis<"システム">},
    {69, 10, 2, pc98::sjis<"サウンド">},
    {69, 11, 2, pc98::sjis<"終了">},
    {69, 12, 2, pc98::sjis<"戻る">},
    {0, 0, 0, nullptr},
};
constexpr std::array kSystemMenuRegions = {
    region(530, 159, 627, 174, toggle_sound),
    region(530, 176, 629, 195, confirm_quit),
    region(529, 193, 629, 221, close_window),
};

// --- Quit question and yes/no question: a black box with a white border and a red frame
// three pixels inside, so that the red texts read clearly over any picture.
constexpr std::array<uint16_t, 11> question_box(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return {draw_head(3, 7, 0), x1, y1, x2, y2,
            draw_head(2, 2), static_cast<uint16_t>(x1 + 3), static_cast<uint16_t>(y1 + 3),
            static_cast<uint16_t>(x2 - 3), static_cast<uint16_t>(y2 - 3),
            0};
}
constexpr auto kQuitQuestionCommands = question_box(500, 236, 635, 294);
constexpr TextLabel kQuitQuestionLabels[] = {
    {64, 15, 2, pc98::sjis<"終了しますか？">},
    {64, 17, 2, pc98::sjis<"はい 　 いいえ">},
    {0, 0, 0, nullptr},
};
constexpr std::array kQuitQuestionRegions = {
    region(500, 262, 557, 293, quit_yes),
    region(564, 262, 635, 293, close_window),
};

constexpr auto kYesNoCommands = question_box(528, 262, 636, 300);
constexpr TextLabel kYesNoLabels[] = {
    {67, 17, 2, pc98::sjis<"はい　いいえ">},
    {0, 0, 0, nullptr},
};
constexpr std::array kYesNoRegions = {
    region(527, 259, 574, 297, answer_yes_handler),
    region(577, 259, 637, 297, close_window),
};

}  // namespace

const Decoration system_menu_decoration = box_decoration(kSystemMenuCommands, kSystemMenuLabels);
const Decoration quit_question_decoration = box_decoration(kQuitQuestionCommands, kQuitQuestionLabels);
const Decoration yes_no_decoration = box_decoration(kYesNoCommands, kYesNoLabels);

Window main_menu_window = window(54, 14, insets(0, 0, 1, 1), nullptr, 0, nullptr, kMainMenuRegions);
Window quit_question_window =
    window(18, 5, insets(2, 8, 2, 7), kEscapeOnly, kKeyEsc, &quit_question_decoration, kQuitQuestionRegions);
Window system_menu_window =
    window(14, 10, insets(14, 1, 3, 1), kEscapeOnly, kKeyEsc, &system_menu_decoration, kSystemMenuRegions);
Window yes_no_window = window(15, 3, insets(4, 0, 1, 4), kEscapeOnly, kKeyEsc, &yes_no_decoration, kYesNoRegions);

}  // namespace game
