// The sound driver's playback: one music file at a time, played in the background through
// libgme. The program's thread starts and stops it; the host's audio callback pulls samples
// from another thread, and a third, the player's own, emulates a looping tune ahead of it.
// Everything here is guarded by the player's own mutex and touches no other machine or game
// state.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "machine/page_allocator.h"

struct Music_Emu;

namespace pc98 {

// The bytes of a music file; empty when it is not a regular file, or larger than any music file
// (16 MB).
std::vector<uint8_t> read_music_file(const std::string& path);

class MusicPlayer {
public:
    static constexpr int kSampleRate = 44100;  // what render() produces, stereo, unless set
    // The sound of the tune that played before, introduction and loop, stays for when it plays
    // again (a scene's tune and the menu's take turns), up to 66 s of stereo at 48 kHz: any one
    // tune of this game's (the longest runs 63 s before it repeats) at a device's usual rate.
    static constexpr size_t kMaxKeptSamples = size_t{2} * 48000 * 66;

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
    // plays. Called from the host's audio thread. From the first call on, a looping tune is
    // emulated ahead of what is asked for, on a thread of the player's own, until its loop is
    // kept: a player nobody listens to (headless) emulates nothing.
    void render(std::span<int16_t> stereo);

    // Stereo frames the emulator has produced for the current file: once a looping tune's loop
    // is kept, it is replayed from memory and this stops growing; a tune played again while
    // it is still kept is not emulated at all.
    uint64_t emulated_frames() const;
    // Whether the current tune's loop is kept in memory.
    bool loop_kept() const;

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
        std::vector<int16_t, PageAllocator<int16_t>> pcm;
        size_t cycle_start = 0, cycle_end = 0;  // 0, 0: not cached (no loop, or too long)
        size_t position = 0;
        bool complete = false;
        uint64_t key = 0;                       // the file and rate it was played from
    };
    static Loop plan_loop(std::span<const uint8_t> data, int rate);
    void emulate(std::span<int16_t> stereo);
    // Emulates up to `samples` more of the loop to be kept, closing it when it is whole.
    void extend(Loop& l, size_t samples);
    void close_loop(Loop& l);
    // Puts a whole loop among the kept ones (the newest first), within their budget.
    void keep(Loop&& l);
    bool wants_ahead() const;
    void render_ahead(std::stop_token stop);

    mutable std::mutex mutex_;
    Emu emu_;
    Loop loop_;
    std::vector<Loop> kept_;  // loops of tunes played before, the most recent first
    uint64_t emulated_ = 0;
    int rate_ = kSampleRate;
    std::condition_variable_any ahead_wake_;
    // Started by the first render(), when a device plays what this makes. Last: it stops and
    // joins before the rest goes.
    std::jthread ahead_;
};

}  // namespace pc98
