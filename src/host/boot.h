// Program entry on the emulated machine. The environment (set by `pc98run`, or by a parent
// program starting a child) chooses the host:
//   PC98_LINK=fd,fd,depth   attach to the parent program's machine and host
//   PC98_HOST=headless      virtual clock, with PC98_SCRIPT, PC98_DUMP, PC98_MAX_SECONDS
//   PC98_HOST=window        (the default) an SDL window on the real clock
// and the machine: PC98_CLOCK=HH:MM:SS, PC98_NO_MOUSE=1, PC98_MOUSE_DIALECT=mask,
// PC98_DOS_VERSION=3.10.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc98 {

// Runs `program` on the machine; returns (and exits with) its status.
int run(int argc, char** argv, int (*program)(int, char**));

// The command processor: splits `command_line` into words as MS-DOS does and starts the first
// word as a program from the directory of this executable, on this machine; waits for it.
// Returns its exit status, or -1 when it could not be started.
int run_program(std::string_view command_line);

// The words of an MS-DOS command line (blanks, tabs and commas separate, double quotes group).
std::vector<std::string> split_command_line(std::string_view command_line);

}  // namespace pc98
