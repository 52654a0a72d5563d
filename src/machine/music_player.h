// The sound driver's playback: one music file at a time, played in the background through
// libgme. The program's thread starts and stops it; the host's audio callback pulls samples
// from another thread. Everything here is guarded by the player's own mutex and touches no
// other machine or game state.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

struct Music_Emu;

namespace pc98 {

class MusicPlayer {
public:
    static constexpr int kSampleRate = 44100;  // what render() produces, stereo, unless set

    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // The rate render() produces for files played from now on (an audio device's own rate).
    void set_sample_rate(int hz);
    int sample_rate() const;

    // Whether `data` is a music file the driver plays (a VGM file libgme opens and starts).
    static bool opens_as_music(std::span<const uint8_t> data);

    // Starts `data` from its beginning in place of whatever played. False, with playback left
    // as it was, when the data does not open as music.
    bool play(std::span<const uint8_t> data);
    // Ends playback at once.
    void stop();
    // True while a file plays: until stop(), or until a file without a loop has ended.
    bool playing() const;

    // Fills `stereo` (interleaved left, right) with the next samples; silence when nothing
    // plays. Called from the host's audio thread.
    void render(std::span<int16_t> stereo);

    // Stereo frames the emulator has produced for the current file: once a looping tune has
    // played one whole loop, its loop is replayed from memory and this stops growing.
    uint64_t emulated_frames() const;

private:
    struct EmuDeleter {
        void operator()(Music_Emu* e) const;
    };
    using Emu = std::unique_ptr<Music_Emu, EmuDeleter>;
    static Emu open(std::span<const uint8_t> data, int rate);

    // A looping tune's output is kept from its start; once a whole loop is there, the loop
    // [cycle_start, cycle_end) (in samples, two a frame) plays from memory: FM emulation is the
    // dearest thing the program does while it waits for the player.
    struct Loop {
        std::vector<int16_t> pcm;
        size_t cycle_start = 0, cycle_end = 0;  // 0, 0: not cached (no loop, or too long)
        size_t position = 0;
        bool complete = false;
    };
    static Loop plan_loop(std::span<const uint8_t> data, int rate);
    void emulate(std::span<int16_t> stereo);
    void close_loop(Loop& l);

    mutable std::mutex mutex_;
    Emu emu_;
    Loop loop_;
    uint64_t emulated_ = 0;
    int rate_ = kSampleRate;
};

}  // namespace pc98
