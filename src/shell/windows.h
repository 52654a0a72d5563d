// The shell's windows: the main menu, the system menu and the two questions. All are opened
// with flags 7 at 0,0, so that their decorations and click regions are in absolute screen
// coordinates.
#pragma once

#include "ui/decoration.h"
#include "ui/window.h"

namespace game {

extern Window main_menu_window;
extern Window quit_question_window;
extern Window system_menu_window;
extern Window yes_no_window;

extern const Decoration quit_question_decoration;
extern const Decoration system_menu_decoration;
extern const Decoration yes_no_decoration;

}  // namespace game
