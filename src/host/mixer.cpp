#include "host/mixer.h"

#include <gme/gme.h>

#include <algorithm>
#include <cstring>

namespace pc98::host {

namespace {
constexpr size_t kChunkFrames = 1024;
constexpr int kBuzzerAmplitude = 6000;  // of 32767: a beep, not a blast
}  // namespace

void Mixer::EmuDeleter::operator()(Music_Emu* e) const { gme_delete(e); }

Mixer::Mixer(int sample_rate) : rate_(sample_rate), scratch_(2 * kChunkFrames) {}

Mixer::~Mixer() = default;

bool Mixer::play(const std::string& path, std::string* error) {
    Music_Emu* raw = nullptr;
    gme_err_t err = gme_open_file(path.c_str(), &raw, rate_);
    std::unique_ptr<Music_Emu, EmuDeleter> emu(raw);
    if (!err) {
        // Loop for ever when the file has a loop point; never cut a tune short at a rest.
        gme_set_autoload_playback_limit(emu.get(), 0);
        gme_ignore_silence(emu.get(), 1);
        err = gme_start_track(emu.get(), 0);
    }
    if (err) {
        if (error) *error = err;
        emu.reset();
    }
    {
        const std::lock_guard lock(music_mutex_);
        std::swap(emu_, emu);
    }
    return !err;  // the old emulator, if any, is freed here, outside the lock
}

void Mixer::stop() {
    std::unique_ptr<Music_Emu, EmuDeleter> old;
    const std::lock_guard lock(music_mutex_);
    std::swap(emu_, old);
}

bool Mixer::music_playing() const {
    const std::lock_guard lock(music_mutex_);
    return emu_ != nullptr;
}

void Mixer::set_volume(int percent) { volume_.store(std::clamp(percent, 0, 100), std::memory_order_relaxed); }

void Mixer::render(std::span<int16_t> out) {
    const int gain = muted() ? 0 : volume();  // in percent
    const bool buzzer = buzzer_on_.load(std::memory_order_relaxed);
    // The buzzer's phase runs over one period of `rate_` units, advancing kBuzzerHz a sample.
    const uint32_t period = static_cast<uint32_t>(rate_);
    while (!out.empty()) {
        const size_t n = std::min(out.size() & ~size_t{1}, scratch_.size());
        if (n == 0) break;
        std::span<int16_t> chunk = out.first(n);
        bool have_music = false;
        {
            const std::lock_guard lock(music_mutex_);
            if (emu_) {
                gme_play(emu_.get(), static_cast<int>(n), scratch_.data());
                have_music = true;
                if (gme_track_ended(emu_.get())) emu_.reset();  // a tune without a loop point ends
            }
        }
        for (size_t i = 0; i < n; i += 2) {
            int32_t l = have_music ? scratch_[i] : 0, r = have_music ? scratch_[i + 1] : 0;
            if (buzzer) {
                const int32_t b = buzzer_phase_ < period / 2 ? kBuzzerAmplitude : -kBuzzerAmplitude;
                l += b;
                r += b;
                buzzer_phase_ = (buzzer_phase_ + kBuzzerHz) % period;
            }
            chunk[i] = static_cast<int16_t>(std::clamp(l * gain / 100, -32768, 32767));
            chunk[i + 1] = static_cast<int16_t>(std::clamp(r * gain / 100, -32768, 32767));
        }
        out = out.subspan(n);
    }
    std::fill(out.begin(), out.end(), int16_t{0});  // an odd sample left over
}

}  // namespace pc98::host
