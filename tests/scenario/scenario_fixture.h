// A headless machine, a game directory of its own with text files in it, and the game state
// at its start values for the scenario text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/cp932.h"
#include "scenario/text_reader.h"
#include "scenario/text_window.h"
#include "screen/text.h"
#include "shell/state/game_state.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace game::testing {

namespace fs = std::filesystem;

class ScenarioTest : public ::testing::Test {
protected:
    ScenarioTest() {
        gs = GameState{};
        text_state = TextState{};
        gs.text_path = path_.data();
        gs.text_file_name = const_cast<char*>("test.tx");
        gs.text_line_size = 80;
        gs.text_column = 2;
        gs.text_row = 20;
        gs.text_entry = 1;
        gs.sound_on = 1;
        cursor_off();  // no console cursor moves after every character
    }
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary);
        out << bytes;
    }

    // Text row y as UTF-8, trailing spaces dropped.
    std::string row(int y) { return pc98::testing::memory_row(machine(), y); }
    uint8_t attr(int x, int y) {
        return machine().text_memory()[pc98::kTextPlaneBytes + (static_cast<size_t>(y) * 80 + x) * 2];
    }
    void fill_rows(int from, int to, char c, int first_column = 0) {
        for (int y = from; y <= to; ++y)
            for (int x = first_column; x < 80; ++x)
                machine().text_memory()[(static_cast<size_t>(y) * 80 + x) * 2] = static_cast<uint8_t>(c);
    }
    pc98::Machine& machine() { return t_.machine; }
    pc98::host::HeadlessHost& host() { return t_.host; }
    uint64_t retraces() const { return t_.machine.retraces(); }

    pc98::testing::ScratchDir scratch_{"scenario_test"};
    pc98::testing::TestMachine t_;
    std::vector<char> path_ = std::vector<char>(kTextPathBytes, ' ');
};

}  // namespace game::testing
