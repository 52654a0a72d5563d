/*
 * Copies the parts of the machine state a frame is drawn from and compares a later state with them
 * byte by byte. same() answers false until take() has filled the copies.
 */
#include "host/frame_inputs.h"

#include <cstring>

namespace pc98::host {

namespace {
// Byte comparisons and copies, padding included, so that an unchanged record compares equal.
template <class T>
bool same_bytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
template <class T>
void copy_bytes(T& to, const T& from) {
    std::memcpy(&to, &from, sizeof(T));
}
}  // namespace

bool FrameInputs::same(const MachineState& s) const {
    // The division groups retraces: 16 to 31 are phase 1 and 32 starts phase 2, so same() turns
    // false there even with unchanged memory.
    return valid_ && phase_ == s.clock.retraces / kFramePhaseRetraces && same_bytes(graphics_, s.graphics) &&
           same_bytes(crt_, s.crt) && same_bytes(console_, s.console) && same_bytes(mouse_, s.mouse) &&
           same_bytes(text_, s.text) && same_bytes(planes_, displayed(s));
}

void FrameInputs::take(const MachineState& s) {
    copy_bytes(planes_, displayed(s));
    copy_bytes(text_, s.text);
    copy_bytes(graphics_, s.graphics);
    copy_bytes(crt_, s.crt);
    copy_bytes(console_, s.console);
    copy_bytes(mouse_, s.mouse);
    phase_ = s.clock.retraces / kFramePhaseRetraces;
    valid_ = true;
}

}  // namespace pc98::host
