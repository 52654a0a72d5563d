#include "machine/music_player.h"

#include <gme/gme.h>

#include <algorithm>
#include <cstring>

namespace pc98 {

void MusicPlayer::EmuDeleter::operator()(Music_Emu* e) const { gme_delete(e); }

MusicPlayer::MusicPlayer() = default;
MusicPlayer::~MusicPlayer() = default;

MusicPlayer::Emu MusicPlayer::open(std::span<const uint8_t> data, int rate) {
    // Only VGM: the music files are VGM data, and other formats libgme knows are not music here.
    if (data.size() < 4 || std::memcmp(data.data(), "Vgm ", 4) != 0) return nullptr;
    Music_Emu* raw = nullptr;
    if (gme_open_data(data.data(), static_cast<long>(data.size()), &raw, rate) != nullptr) return nullptr;
    Emu emu(raw);
    // A quiet passage is part of the tune; only the file's end (or its loop) ends playback.
    gme_ignore_silence(emu.get(), 1);
    if (gme_track_count(emu.get()) < 1 || gme_start_track(emu.get(), 0) != nullptr) return nullptr;
    return emu;
}

void MusicPlayer::set_sample_rate(int hz) {
    const std::lock_guard lock(mutex_);
    rate_ = std::clamp(hz, 8000, 192000);
}

int MusicPlayer::sample_rate() const {
    const std::lock_guard lock(mutex_);
    return rate_;
}

bool MusicPlayer::opens_as_music(std::span<const uint8_t> data) { return open(data, kSampleRate) != nullptr; }

bool MusicPlayer::play(std::span<const uint8_t> data) {
    Emu emu = open(data, sample_rate());
    if (!emu) return false;
    const std::lock_guard lock(mutex_);
    emu_.swap(emu);
    return true;  // the old emulator, now in `emu`, goes when it leaves scope
}

void MusicPlayer::stop() {
    Emu old;
    const std::lock_guard lock(mutex_);
    old.swap(emu_);
}

bool MusicPlayer::playing() const {
    const std::lock_guard lock(mutex_);
    return emu_ && !gme_track_ended(emu_.get());
}

void MusicPlayer::render(std::span<int16_t> stereo) {
    const std::lock_guard lock(mutex_);
    if (!emu_ || gme_track_ended(emu_.get())) {
        std::fill(stereo.begin(), stereo.end(), int16_t{0});
        return;
    }
    // gme plays in pairs of samples; an odd count leaves one sample of silence.
    const size_t even = stereo.size() & ~size_t{1};
    if (even > 0 && gme_play(emu_.get(), static_cast<int>(even), stereo.data()) != nullptr)
        std::fill(stereo.begin(), stereo.begin() + static_cast<std::ptrdiff_t>(even), int16_t{0});
    std::fill(stereo.begin() + static_cast<std::ptrdiff_t>(even), stereo.end(), int16_t{0});
}

}  // namespace pc98
