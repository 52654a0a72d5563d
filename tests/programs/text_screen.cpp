// A test screen of the text layer: full-width kanji and kana, half-width katakana, NEC's
// half-width two-byte characters, the eight colours, reverse, underline, vertical line and
// blink, formatted numbers and a cut field, with the mouse pointer over it. "c" switches to
// the crosshair, "a" back to the arrow, ESC ends.
#include <string>
#include <string_view>

#include "host/boot.h"
#include "machine/cp932.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/library.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"

namespace {

// The sources are UTF-8; the text screen takes Shift-JIS.
std::string sjis(std::string_view utf8) { return pc98::utf8_to_cp932(utf8).value_or("?"); }

void put(int16_t x, int16_t y, int16_t attr, std::string_view utf8) {
    game::set_text_attr(attr);
    game::text_puts_at(x, y, sjis(utf8).c_str());
}

constexpr int16_t kWhite = 7, kBlink = 8, kReverse = 16, kUnderline = 32, kVerticalLine = 64;

int text_screen(int, char**) {
    game::screen_library_begin(25, 1);
    game::cursor_off();
    game::hide_pointer();

    // A grey band behind the colour row, so that black text shows.
    game::graphics_view(0, 96, 639, 111, 15, 255);
    game::graphics_view(0, 0, 639, 399, 255, 255);

    put(0, 0, kWhite, "テキスト画面の試験");
    put(2, 2, kWhite, "全角：漢字と仮名、ひらがな・カタカナ　ＡＢＣ１２３");
    put(2, 3, kWhite, "半角カナ：ﾊﾝｶｸ ｶﾀｶﾅ ｱｲｳｴｵ");
    put(2, 4, kWhite, "半角２バイト：");
    game::text_puts("\x85\x60\x85\x61\x85\x62 \x85\xAF\x85\xB0\x85\xB1");  // A B C and ｱ ｲ ｳ, one cell each

    const char* const kColours[] = {"黒", "青", "赤", "紫", "緑", "水色", "黄", "白"};
    game::text_locate(2, 6);
    for (int16_t c = 0; c < 8; ++c) {
        game::set_text_attr(c);
        game::text_printf("%d:%s ", c, sjis(kColours[c]).c_str());
    }
    put(2, 8, kWhite | kReverse, "反転");
    put(8, 8, kWhite | kUnderline, "下線");
    put(14, 8, kWhite | kVerticalLine, "縦線");
    put(20, 8, kWhite | kBlink, "点滅");
    put(26, 8, 2 | kReverse | kUnderline, "赤の反転と下線");

    game::set_text_attr(6);
    game::text_printf_at(2, 10, sjis("所持金 %5d万円 [%-6s] %04X %lu %o").c_str(), 100, "abc", 0xBEEF, 100000L, 8);
    game::set_text_attr(5);
    game::text_locate(2, 12);
    game::text_put_field(sjis("フィールドの切り詰め").c_str(), 11);
    game::set_text_attr(kWhite);
    game::text_puts("|");
    game::text_put_uint_width(7, 3);
    game::text_put_uint_width(42, 5);

    game::show_pointer();
    for (;;) {
        const uint16_t key = game::poll_key();
        if (key == 0x1B) break;
        if (key == 'c') game::set_pointer_shape(game::kCrosshairHotX, game::kCrosshairHotY, game::kCrosshairPointer);
        if (key == 'a') game::set_pointer_shape(game::kArrowHotX, game::kArrowHotY, game::kArrowPointer);
        game::wait_ticks(1);
    }
    game::screen_library_end();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc98::run(argc, argv, text_screen); }
