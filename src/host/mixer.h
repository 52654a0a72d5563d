// What the audio device plays: the sound driver's music (the machine's music player, fed by the
// program's requests) and the buzzer of port 37h (a square tone of about 2 kHz while it is on),
// at the music volume.
//
// The program's thread attaches the music and switches the buzzer; the audio thread calls
// render().
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "machine/music_player.h"

namespace pc98::host {

inline constexpr int kBuzzerHz = 2000;

class Mixer {
public:
    explicit Mixer(int sample_rate) : rate_(sample_rate) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sample_rate() const { return rate_; }

    // The music to play (null: none). Once this returns, render() no longer reaches the old one.
    void set_music(MusicPlayer* music);

    void set_buzzer(bool on) { buzzer_on_.store(on, std::memory_order_relaxed); }
    // 0-100, applied to music and buzzer alike; muting keeps the volume for unmuting.
    void set_volume(int percent);
    int volume() const { return volume_.load(std::memory_order_relaxed); }
    void set_muted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
    bool muted() const { return muted_.load(std::memory_order_relaxed); }

    // Fills `out` with interleaved stereo samples (left, right, left, ...).
    void render(std::span<int16_t> out);

private:
    const int rate_;
    std::mutex music_mutex_;           // held while render() uses `music_`
    MusicPlayer* music_ = nullptr;
    std::atomic<bool> buzzer_on_{false};
    std::atomic<int> volume_{100};
    std::atomic<bool> muted_{false};
    uint32_t buzzer_phase_ = 0;        // audio thread only
};

}  // namespace pc98::host
