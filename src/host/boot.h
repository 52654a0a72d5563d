// Program entry on the emulated machine. The environment (set by `pc98run`, or by a parent
// program starting a child) chooses the host:
//   PC98_LINK=fd,fd,depth   attach to the parent program's machine and host
//   PC98_HOST=headless      virtual clock, with PC98_SCRIPT, PC98_DUMP, PC98_MAX_SECONDS
//   PC98_HOST=window        (the default) an SDL window on the real clock
// and the machine: PC98_CLOCK=HH:MM:SS, PC98_NO_MOUSE=1, PC98_MOUSE_DIALECT=mask,
// PC98_DOS_VERSION=3.10.
#pragma once

namespace pc98 {

// Runs `program` on the machine and returns its status: what it returned, or what it gave
// MS-DOS's terminate (INT 21h AH=4Ch) or a close of the window ended it with. `main` returns
// this, so every destructor runs on the way out.
int run(int argc, char** argv, int (*program)(int, char**));

}  // namespace pc98
