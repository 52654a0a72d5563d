// What a frame is composed from, kept to tell whether the next frame can differ from the one
// on screen. Equal inputs give equal frames; so at a prompt the window host composes a frame a
// few times a second rather than at every retrace.
#pragma once

#include <cstdint>
#include <type_traits>

#include "machine/state.h"

namespace pc98::host {

// The frame changes with time only every so many retraces (text blink and cursor blink phases);
// between, a frame of unchanged video memory is the same frame.
inline constexpr uint64_t kFramePhaseRetraces = 16;

// Everything the renderer reads: the displayed graphics page, text memory, the display records
// and the phase of the retrace count.
class FrameInputs {
public:
    // Whether a frame composed from `s` now would be the one composed when take() was called.
    bool same(const MachineState& s) const;
    void take(const MachineState& s);

private:
    using Page = std::remove_cvref_t<decltype(MachineState::planes[0])>;
    static const Page& displayed(const MachineState& s) { return s.planes[s.graphics.display_page & 1]; }

    bool valid_ = false;
    Page planes_;
    decltype(MachineState::text) text_;
    GraphicsState graphics_;
    CrtState crt_;
    ConsoleState console_;
    MouseState mouse_;
    uint64_t phase_ = 0;
};

}  // namespace pc98::host
