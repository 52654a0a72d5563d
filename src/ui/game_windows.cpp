/*
 * Supplies the data of six windows: a size, packed insets, the keys that end or cancel the window
 * and an array of click regions, plus drawing commands and text labels for the three small boxes.
 * Windows and decorations point to these arrays and do not copy them, so the arrays stay at
 * namespace scope. poll_mouse_click walks a window's regions in table order and reports the
 * handler of the first one hit, so order matters where rectangles overlap.
 */
#include "ui/game_windows.h"

#include <array>

#include "ui/handlers.h"

namespace game {

namespace {

constexpr const char kEscapeOnly[] = "\x1b";

// Packs one value into each nibble, left in the top bits: insets(2, 8, 2, 7) gives 0x2827. Values
// must be 0-15, since nothing masks them and a larger one would change its neighbour.
constexpr uint16_t insets(int left, int top, int right, int bottom) {
    return static_cast<uint16_t>(left << 12 | top << 8 | right << 4 | bottom);
}

// Coordinates are pixels from the window's origin, edges included. x1 must stay below 4096: bits
// 12-13 hold the click mode, and leaving them clear selects kClickOnce, so the handler is reported
// when the button is released.
constexpr Hotspot region(int x1, int y1, int x2, int y2, Handler handler) {
    return Hotspot{static_cast<uint16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                   static_cast<int16_t>(y2), nullptr, handler};
}

// Argument-free handlers for the regions whose owner takes a number.
template <int16_t N> void digit_key() { type_digit(N); }
template <int16_t N> void bet_spot() { place_bet(N); }
template <int16_t N> void left_bunny_band() { left_bunny_region(N); }

// The calculator's last region takes the click and does nothing with it.
void ignore_click() {}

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
    {69, 6, 1, "\x83\x56\x83\x58\x83\x65\x83\x80"},   // "システム"
    {69, 10, 2, "\x83\x54\x83\x45\x83\x93\x83\x68"},  // "サウンド"
    {69, 11, 2, "\x8f\x49\x97\xb9"},                  // "終了"
    {69, 12, 2, "\x96\xdf\x82\xe9"},                  // "戻る"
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
    // Two commands of five words and a closing 0 make 11 words. Setting kDrawPattern in a head
    // would add a pattern word and need a longer array. The casts are needed because adding 3
    // promotes to int, which the braces refuse to narrow.
    return {draw_head(3, 7, 0), x1, y1, x2, y2,
            draw_head(2, 2), static_cast<uint16_t>(x1 + 3), static_cast<uint16_t>(y1 + 3),
            static_cast<uint16_t>(x2 - 3), static_cast<uint16_t>(y2 - 3),
            0};
}
constexpr auto kQuitQuestionCommands = question_box(500, 236, 635, 294);
// Both answers are one string from column 64. The first fills cells 64-67, pixels 512-543; after
// four blank cells the second fills 72-77, pixels 576-623. Changing the spacing moves the words
// away from their regions.
constexpr TextLabel kQuitQuestionLabels[] = {
    {64, 15, 2, "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48"},  // "終了しますか？"
    {64, 17, 2, "\x82\xcd\x82\xa2\x20\x81\x40\x20\x82\xa2\x82\xa2\x82\xa6"},  // "はい 　 いいえ"
    {0, 0, 0, nullptr},
};
constexpr std::array kQuitQuestionRegions = {
    region(500, 262, 557, 293, quit_yes),
    region(564, 262, 635, 293, close_window),
};

constexpr auto kYesNoCommands = question_box(528, 262, 636, 300);
constexpr TextLabel kYesNoLabels[] = {
    {67, 17, 2, "\x82\xcd\x82\xa2\x81\x40\x82\xa2\x82\xa2\x82\xa6"},  // "はい　いいえ"
    {0, 0, 0, nullptr},
};
constexpr std::array kYesNoRegions = {
    region(527, 259, 574, 297, answer_yes_handler),
    region(577, 259, 637, 297, close_window),
};

// --- Calculator: the keys of the calculator picture drawn at 176,93.
constexpr std::array kCalculatorRegions = {
    region(175, 90, 201, 115, digit_key<1>),   region(200, 90, 224, 114, digit_key<2>),
    region(225, 92, 255, 117, digit_key<3>),   region(172, 118, 202, 139, digit_key<4>),
    region(204, 116, 226, 139, digit_key<5>),  region(224, 117, 255, 139, digit_key<6>),
    region(172, 140, 200, 166, digit_key<7>),  region(200, 140, 228, 170, digit_key<8>),
    region(225, 139, 251, 163, digit_key<9>),  region(249, 139, 277, 169, digit_key<0>),
    region(278, 134, 319, 169, confirm_entry), region(270, 90, 315, 127, delete_digit),
    region(333, 94, 450, 152, ignore_click),
};

// --- Roulette table: the 45 bet spots in order, then the five bunny regions.
constexpr std::array kRouletteRegions = {
    // outside bets: halves, even, red, black, odd, dozens
    region(327, 79, 356, 112, bet_spot<1>),   region(328, 113, 358, 144, bet_spot<2>),
    region(330, 146, 358, 178, bet_spot<3>),  region(330, 181, 359, 220, bet_spot<4>),
    region(329, 222, 357, 256, bet_spot<5>),  region(329, 258, 357, 297, bet_spot<6>),
    region(359, 80, 390, 146, bet_spot<7>),   region(358, 145, 391, 219, bet_spot<8>),
    region(358, 220, 390, 295, bet_spot<9>),
    // the numbers 1-36
    region(390, 81, 443, 93, bet_spot<10>),   region(445, 80, 499, 95, bet_spot<11>),
    region(502, 77, 550, 93, bet_spot<12>),   region(389, 94, 443, 109, bet_spot<13>),
    region(443, 94, 499, 110, bet_spot<14>),  region(502, 94, 551, 112, bet_spot<15>),
    region(390, 113, 445, 129, bet_spot<16>), region(444, 112, 499, 127, bet_spot<17>),
    region(503, 113, 550, 128, bet_spot<18>), region(393, 129, 442, 145, bet_spot<19>),
    region(443, 129, 500, 145, bet_spot<20>), region(501, 129, 548, 143, bet_spot<21>),
    region(390, 147, 446, 164, bet_spot<22>), region(445, 147, 501, 164, bet_spot<23>),
    region(500, 147, 550, 163, bet_spot<24>), region(391, 165, 444, 183, bet_spot<25>),
    region(443, 165, 502, 183, bet_spot<26>), region(501, 165, 550, 183, bet_spot<27>),
    region(391, 183, 444, 199, bet_spot<28>), region(444, 184, 498, 199, bet_spot<29>),
    region(500, 184, 552, 198, bet_spot<30>), region(389, 200, 444, 220, bet_spot<31>),
    region(445, 200, 500, 219, bet_spot<32>), region(501, 200, 549, 220, bet_spot<33>),
    region(391, 221, 442, 240, bet_spot<34>), region(444, 219, 501, 238, bet_spot<35>),
    region(500, 220, 550, 239, bet_spot<36>), region(391, 240, 445, 257, bet_spot<37>),
    region(444, 241, 502, 259, bet_spot<38>), region(499, 239, 552, 258, bet_spot<39>),
    region(390, 257, 442, 276, bet_spot<40>), region(445, 258, 499, 277, bet_spot<41>),
    region(501, 258, 549, 277, bet_spot<42>), region(392, 276, 444, 295, bet_spot<43>),
    region(445, 277, 499, 295, bet_spot<44>), region(501, 277, 549, 294, bet_spot<45>),
    // the bunnies
    region(0, 86, 83, 119, left_bunny_band<1>),  region(0, 120, 86, 162, left_bunny_band<2>),
    region(0, 173, 91, 207, left_bunny_band<3>), region(0, 223, 98, 268, left_bunny_band<4>),
    region(551, 87, 639, 296, right_bunny_region),
};
// 45 bet spots, four bands on the left and one region on the right. This catches a dropped or
// doubled row, but not a wrong number or order.
static_assert(kRouletteRegions.size() == 50);
static_assert(kCalculatorRegions.size() == 13);

constexpr int16_t count(size_t n) { return static_cast<int16_t>(n); }

// No palette, tiles, bitmaps, strings or symbols are supplied, so commands passed here must not
// refer to those tables. The labels and commands must outlive the decoration.
constexpr Decoration box_decoration(std::span<const uint16_t> commands, const TextLabel* labels) {
    return Decoration{25, 16, 4096, nullptr, {}, {}, {}, {}, labels, commands};
}

// Fields not assigned here keep the values of an empty Window{}. exit_keys lists the keys that end
// the window, while cancel_key is the key a right click pushes; 0 means that it pushes none.
constexpr Window window(uint8_t width, uint8_t height, uint16_t frame, const char* exit_keys, uint16_t cancel_key,
                        const Decoration* decoration, std::span<const Hotspot> regions) {
    Window w{};
    w.width = width;
    w.height = height;
    w.frame_insets = frame;
    w.exit_keys = exit_keys;
    w.decoration = decoration;
    w.cancel_key = cancel_key;
    w.hotspot_count = count(regions.size());
    w.hotspots = regions.data();
    return w;
}

}  // namespace

const Decoration system_menu_decoration = box_decoration(kSystemMenuCommands, kSystemMenuLabels);
const Decoration quit_question_decoration = box_decoration(kQuitQuestionCommands, kQuitQuestionLabels);
const Decoration yes_no_decoration = box_decoration(kYesNoCommands, kYesNoLabels);

// The windows are not const, because key_to_code writes the result into them. This one has neither
// exit keys nor a cancel key, so Esc and the right button do not close it.
Window main_menu_window = window(54, 14, insets(0, 0, 1, 1), nullptr, 0, nullptr, kMainMenuRegions);
// A right click pushes Esc, which is also the exit key, so both ways out give the same result,
// 0x51B.
Window quit_question_window =
    window(18, 5, insets(2, 8, 2, 7), kEscapeOnly, kKeyEsc, &quit_question_decoration, kQuitQuestionRegions);
Window system_menu_window =
    window(14, 10, insets(14, 1, 3, 1), kEscapeOnly, kKeyEsc, &system_menu_decoration, kSystemMenuRegions);
Window yes_no_window = window(15, 3, insets(4, 0, 1, 4), kEscapeOnly, kKeyEsc, &yes_no_decoration, kYesNoRegions);
// Esc ends this window, but with a zero cancel key a right click does nothing.
Window calculator_window = window(36, 6, insets(0, 0, 1, 1), kEscapeOnly, 0, nullptr, kCalculatorRegions);
Window roulette_table_window = window(80, 25, insets(0, 0, 1, 1), kEscapeOnly, 0, nullptr, kRouletteRegions);

}  // namespace game
