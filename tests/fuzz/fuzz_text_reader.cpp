// libFuzzer target: any bytes as a ".tx" file, any entry and line size. The reader must stay
// inside its buffers and the text memory, and give the row back.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "scenario/text_reader.h"
#include "screen/text.h"
#include "shell/state/game_state.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game;
    static const pc98::testing::ScratchDir scratch("fuzz_text_reader");
    if (size < 4) return 0;
    {
        std::ofstream out(scratch.path() / "fuzz.tx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data + 4), static_cast<std::streamsize>(size - 4));
    }
    pc98::testing::TestMachine t;
    std::vector<char> path(kTextPathBytes, ' ');
    gs = GameState{};
    text_state = TextState{};
    cursor_off();
    gs.text_path = path.data();
    gs.text_file_name = const_cast<char*>("fuzz.tx");
    gs.text_entry = static_cast<int16_t>(data[0] % 8);
    gs.text_line_size = static_cast<int16_t>(static_cast<int8_t>(data[1]) * 2);
    gs.text_column = static_cast<int16_t>(data[2] % 80);
    gs.text_row = static_cast<int16_t>(data[3] % 25);
    gs.text_colour = static_cast<int16_t>(data[3] >> 4);
    const int16_t row = gs.text_row;
    show_text_entry();
    if (gs.text_row != row || gs.text_file != nullptr) std::abort();
    return 0;
}
