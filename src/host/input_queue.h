// Input from the window, held until the next vertical retrace and handed to the machine there,
// as the harness hands over a script's commands: so a recorded session replays headless with
// every input on the retrace it came at in the window.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/view.h"
#include "machine/machine.h"

namespace pc98::host {

class Recorder;

class InputQueue {
public:
    // Where the pointer is now, in frame pixels (only the latest counts at the retrace).
    void pointer(Point at);
    // Where the pointer goes at the next retrace, when it moves then.
    std::optional<Point> pending_pointer() const { return pointer_; }
    // A button pressed or released at `at` (0 left, 1 right); every one counts, in order.
    void button(int button, bool down, Point at);
    void key(Machine::Key k, bool shift, bool ctrl);
    // Typed Shift-JIS text (or a control code), a character at a time.
    void text(std::string_view sjis);
    // SHIFT and CTRL as held now.
    void modifiers(bool shift, bool ctrl);

    // Hands over what came since the previous retrace: buttons in order, the pointer, and at
    // most one key or character (one a retrace, as the harness runs them); the rest waits for
    // the retraces after. Each goes into `recorder` too, when there is one.
    void apply(Machine& m, Recorder* recorder);

    // Keys not yet handed over; more than this are dropped, as a full type-ahead buffer does.
    static constexpr size_t kMaxKeys = 64;

private:
    struct Button {
        int button;
        bool down;
        Point at;
    };
    struct Typed {
        std::optional<Machine::Key> key;   // a PC-98 key, or
        std::string sjis;                  // one character's bytes
        bool shift = false, ctrl = false;
    };
    std::optional<Point> pointer_;
    std::vector<Button> buttons_;
    std::deque<Typed> keys_;
    std::optional<std::pair<bool, bool>> modifiers_;
};

}  // namespace pc98::host
