// The harness's input scripts: one command a line, '#' starts a comment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace pc98::host {

struct Command {
    enum class Kind { Wait, Until, Move, Press, Release, Click, Key, Type, Shot, Expect, Close };
    Kind kind{};
    int line = 0;          // line in the script, for messages
    int x = 0, y = 0;      // move/press/click; wait count in x; expect row in x
    bool right = false;
    Machine::Key key{};
    bool shift = false, ctrl = false;
    std::string text;      // until/expect/type text (UTF-8), shot name
};

struct ParseError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<Command> commands;
    std::optional<ParseError> error;
    // `clock HH:MM:SS[.CC]`, before any other command: the time of day the machine starts at,
    // in hundredths (a recorded session carries the one it had).
    std::optional<uint32_t> start_centis;
};

Script parse_script(std::string_view source);

// A PC-98 key by its harness name (ESC, RETURN, ..., F1-F10, VF1-VF5), or nothing.
std::optional<Machine::Key> key_by_name(std::string_view name);
// The harness name of a PC-98 key.
std::string_view key_name(Machine::Key key);

}  // namespace pc98::host
