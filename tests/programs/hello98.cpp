// A small program for the harness tests: Japanese text on the text screen, boxes on both
// graphics pages, and (with the argument "parent", or "parent NAME") a child program on the same
// machine.
#include <cstring>
#include <string>
#include <string_view>

#include "host/boot.h"
#include "machine/cp932.h"
#include "machine/machine.h"
#include "screen/command.h"
#include "screen/graphics.h"
#include "screen/library.h"
#include "screen/text.h"
#include "screen/timing.h"

namespace {

// The sources are UTF-8; the machine speaks Shift-JIS.
void say(std::string_view utf8) { game::console_write(pc98::utf8_to_cp932(utf8).value_or("?")); }

void draw_page(int16_t page, int16_t base_colour) {
    game::graphics_screen(3, 0, page, 1);
    for (int16_t i = 0; i < 8; ++i) {
        const auto x = static_cast<int16_t>(40 + 70 * i);
        game::graphics_view(x, static_cast<int16_t>(80 + 20 * page), static_cast<int16_t>(x + 60), 300,
                            static_cast<int16_t>((base_colour + i) % 16), 15);
    }
    game::graphics_view(0, 0, 639, 399, 255, 255);
}

// Ends through MS-DOS's terminate, so its status crosses the process boundary the way the
// game's own does.
[[noreturn]] void child() {
    say("\x1b=%\x22\x1b[32m子プロセスから書きました\x1b[m");  // row 5, column 2
    game::wait_ticks(20);
    game::end_program(3);
}

int hello(int argc, char** argv) {
    const bool parent = argc > 1 && std::string_view(argv[1]) == "parent";
    if (argc > 1 && std::string_view(argv[1]) == "child") child();
    game::screen_library_begin(25, 1);
    game::graphics_color(0, 0, 7, 2);
    draw_page(1, 8);
    draw_page(0, 1);
    game::cursor_off();
    say("\x1b=\x21\x22PC-9801 日本語のテキスト ｶﾀｶﾅ");
    say("\x1b=\x23\x22\x1b[33m黄色\x1b[31m赤\x1b[m");
    game::wait_ticks(30);
    if (parent) {
        // "parent NAME" starts NAME instead, for the tests of a child that cannot run.
        const std::string child = std::string(argc > 2 ? argv[2] : "hello98") + " child";
        const int status = game::run_command(child.c_str());
        game::console_write(status == 3 ? "\x1b=\x27\x22" "child ended: 3" : "\x1b=\x27\x22" "child failed");
        game::wait_ticks(10);
    }
    game::graphics_screen(3, 0, 0, 0x21);  // show page 1
    game::wait_ticks(30);
    game::graphics_screen(3, 0, 0, 1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc98::run(argc, argv, hello); }
