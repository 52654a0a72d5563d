#include "host/mixer.h"

#include <algorithm>

namespace pc98::host {

namespace {
constexpr int kBuzzerAmplitude = 6000;  // of 32767: a beep, not a blast
}  // namespace

void Mixer::set_music(MusicPlayer* music) {
    const std::lock_guard lock(music_mutex_);
    music_ = music;
}

void Mixer::set_volume(int percent) { volume_.store(std::clamp(percent, 0, 100), std::memory_order_relaxed); }

void Mixer::render(std::span<int16_t> out) {
    {
        const std::lock_guard lock(music_mutex_);
        if (music_) music_->render(out);
        else std::fill(out.begin(), out.end(), int16_t{0});
    }
    const int gain = muted() ? 0 : volume();  // in percent
    const bool buzzer = buzzer_on_.load(std::memory_order_relaxed);
    // The buzzer's phase runs over one period of `rate_` units, advancing kBuzzerHz a sample.
    const auto period = static_cast<uint32_t>(rate_);
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        int32_t l = out[i], r = out[i + 1];
        if (buzzer) {
            const int32_t b = buzzer_phase_ < period / 2 ? kBuzzerAmplitude : -kBuzzerAmplitude;
            l += b;
            r += b;
            buzzer_phase_ = (buzzer_phase_ + kBuzzerHz) % period;
        }
        out[i] = static_cast<int16_t>(std::clamp(l * gain / 100, -32768, 32767));
        out[i + 1] = static_cast<int16_t>(std::clamp(r * gain / 100, -32768, 32767));
    }
}

}  // namespace pc98::host
