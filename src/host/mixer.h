// What the audio device plays: the sound driver's music (VGM files played by libgme) and the
// buzzer of port 37h (a square tone of about 2 kHz while it is on), at the music volume.
//
// The program's thread starts and stops music and switches the buzzer; the audio thread calls
// render(). A tune with a loop point plays for ever; one without plays once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct Music_Emu;

namespace pc98::host {

inline constexpr int kBuzzerHz = 2000;

class Mixer {
public:
    explicit Mixer(int sample_rate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sample_rate() const { return rate_; }

    // Replaces the current music with the file at `path`; false (and `error`) when libgme
    // cannot play it, leaving silence.
    bool play(const std::string& path, std::string* error = nullptr);
    void stop();
    bool music_playing() const;

    void set_buzzer(bool on) { buzzer_on_.store(on, std::memory_order_relaxed); }
    // 0-100, applied to music and buzzer alike; muting keeps the volume for unmuting.
    void set_volume(int percent);
    int volume() const { return volume_.load(std::memory_order_relaxed); }
    void set_muted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
    bool muted() const { return muted_.load(std::memory_order_relaxed); }

    // Fills `out` with interleaved stereo samples (left, right, left, ...).
    void render(std::span<int16_t> out);

private:
    struct EmuDeleter {
        void operator()(Music_Emu* e) const;
    };

    const int rate_;
    mutable std::mutex music_mutex_;   // guards emu_ against the audio thread
    std::unique_ptr<Music_Emu, EmuDeleter> emu_;
    std::vector<int16_t> scratch_;     // music samples before mixing (audio thread only)
    std::atomic<bool> buzzer_on_{false};
    std::atomic<int> volume_{100};
    std::atomic<bool> muted_{false};
    uint32_t buzzer_phase_ = 0;        // audio thread only
};

}  // namespace pc98::host
