// What the game asks of MS-DOS beyond the screen: the command processor, which starts another
// program through EXEC and waits for it, and the way out of the program.
#pragma once

#include <cstdint>

namespace game {

// Splits off the first word of `command_line` as MS-DOS's command processor does, starts that
// program with the rest of the line as its command tail, and waits for it. Returns its exit
// status; when it cannot be started, writes "Bad command or file name" at column 0, row 24 of
// the text screen and returns -1.
int run_command(const char* command_line);

// Ends this program with `status` (INT 21h AH=4Ch): the host's run function takes it over.
[[noreturn]] void end_program(uint8_t status);

}  // namespace game
