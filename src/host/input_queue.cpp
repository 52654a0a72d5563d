/*
 * Collects window input between retraces and releases it in apply(), which runs modifiers first,
 * then buttons, the pointer and one key. Buttons and keys are queued, while the pointer and the
 * modifiers keep only their latest value.
 */
#include "host/input_queue.h"

#include "host/recorder.h"

namespace pc98::host {

void InputQueue::pointer(Point at) { pointer_ = at; }

void InputQueue::button(int button, bool down, Point at) {
    buttons_.push_back({button, down, at});
    pointer_ = at;
}

void InputQueue::key(Machine::Key k, bool shift, bool ctrl) {
    if (keys_.size() < kMaxKeys) keys_.push_back({k, {}, shift, ctrl});
}

void InputQueue::text(std::string_view sjis) {
    size_t i = 0;
    while (i < sjis.size()) {
        const auto lead = static_cast<uint8_t>(sjis[i]);
        // A lead byte takes the next byte with it: 82 A0 41 becomes two entries, 82 A0 and 41. A
        // lead byte at the very end goes alone.
        const bool two = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < sjis.size();
        const size_t n = two ? 2 : 1;
        if (keys_.size() < kMaxKeys) keys_.push_back({std::nullopt, std::string(sjis.substr(i, n))});
        i += n;
    }
}

void InputQueue::modifiers(bool shift, bool ctrl) { modifiers_ = {shift, ctrl}; }

void InputQueue::apply(Machine& m, Recorder* recorder) {
    const uint64_t now = m.retraces();
    if (modifiers_) m.set_modifiers(modifiers_->first, modifiers_->second);
    modifiers_.reset();
    for (const Button& b : buttons_) {
        // The move comes first so that the button acts at its own position, not where the pointer
        // was left.
        m.mouse_move(b.at.x, b.at.y);
        m.mouse_button(b.button, b.down);
        if (!recorder) continue;
        if (b.down) {
            recorder->press(now, b.at.x, b.at.y, b.button == 1);
        } else {
            // The recorder's release takes no position, so a move is recorded before it.
            recorder->move(now, b.at.x, b.at.y);
            recorder->release(now, b.button == 1);
        }
    }
    buttons_.clear();
    if (pointer_) {
        m.mouse_move(pointer_->x, pointer_->y);
        if (recorder) recorder->move(now, pointer_->x, pointer_->y);
        pointer_.reset();
    }
    if (keys_.empty()) return;
    const Typed t = std::move(keys_.front());
    keys_.pop_front();
    if (t.key) {
        // Held SHIFT or CTRL stays held for the program until it has read the key, as scripted.
        m.key_press(*t.key, t.shift, t.ctrl, true);
        if (recorder) recorder->key(now, *t.key, t.shift, t.ctrl);
    } else {
        m.key_bytes(std::span(reinterpret_cast<const uint8_t*>(t.sjis.data()), t.sjis.size()));
        if (recorder) recorder->character(now, t.sjis);
    }
}

}  // namespace pc98::host
