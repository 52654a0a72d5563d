#include "machine/music_player.h"

#include <gme/gme.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files.h"
#include "platform/thread.h"

namespace pc98 {

namespace {

// Music files are small; a larger file is not one of them.
constexpr size_t kMaxMusicBytes = 16u << 20;

constexpr size_t kVgmHeaderBytes = 0x40;
constexpr uint32_t kMinChipClock = 1'000'000, kMaxChipClock = 10'000'000;

uint32_t le32(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16) | static_cast<uint32_t>(d[at + 3]) << 24;
}

// A clock is either absent (0) or a real chip's: far-off rates stall or overrun libgme's buffers.
bool plausible_clock(uint32_t hz) { return hz == 0 || (hz >= kMinChipClock && hz <= kMaxChipClock); }

// Bounded: libgme trusts the file. It follows the loop and data offsets and reads each command's
// operands without looking at the file's end, asserts on odd chip clocks, and spins for ever on
// a loop without a wait. So only VGM data of the shape the music files have is handed to it:
// a YM2612 and an SN76489 at sane clocks, offsets inside the file, and a command stream of
// those two chips' writes (each to a chip the header gives a clock) and waits, complete up to its
// end command, whose loop (if any) starts on a command and waits.
bool playable_vgm(std::span<const uint8_t> d) {
    if (d.size() <= kVgmHeaderBytes || std::memcmp(d.data(), "Vgm ", 4) != 0) return false;
    if (uint64_t{le32(d, 0x04)} + 4 != d.size()) return false;
    const uint32_t version = le32(d, 0x08);
    if (version < 0x110 || version > 0x171) return false;
    if (!plausible_clock(le32(d, 0x0C)) || !plausible_clock(le32(d, 0x2C))) return false;
    if (le32(d, 0x10) != 0 || le32(d, 0x30) != 0) return false;  // YM2413, YM2151: not ours
    const bool has_psg = le32(d, 0x0C) != 0, has_fm = le32(d, 0x2C) != 0;
    if (!has_psg && !has_fm) return false;
    // The data follows the header: libgme versions differ in whether they read the data offset.
    if (version >= 0x150 && le32(d, 0x34) != 0 && le32(d, 0x34) != kVgmHeaderBytes - 0x34) return false;
    const size_t start = kVgmHeaderBytes;
    const uint32_t loop_field = le32(d, 0x1C);
    const uint64_t loop = loop_field == 0 ? 0 : 0x1C + uint64_t{loop_field};
    if (const uint32_t gd3 = le32(d, 0x14); gd3 != 0 && 0x14 + uint64_t{gd3} + 12 > d.size()) return false;

    bool loop_on_command = loop == 0, loop_waits = false;
    for (size_t at = start; at < d.size();) {
        if (at == loop) loop_on_command = true;
        const uint8_t cmd = d[at];
        size_t length = 0;
        uint32_t wait = 0;
        switch (cmd) {
            // A write to a chip without a clock reaches an emulator libgme never made.
            case 0x4F: case 0x50: length = 2; if (!has_psg) return false; break;  // SN76489
            case 0x52: case 0x53: length = 3; if (!has_fm) return false; break;   // YM2612 ports 0, 1
            case 0x61:
                length = 3;
                if (at + 3 <= d.size()) wait = static_cast<uint32_t>(d[at + 1] | d[at + 2] << 8);
                break;
            case 0x62: length = 1; wait = 735; break;
            case 0x63: length = 1; wait = 882; break;
            case 0x66: return loop_on_command && (loop == 0 || loop_waits);
            default:
                if ((cmd & 0xF0) != 0x70) return false;     // PCM, data blocks and other chips: not ours
                length = 1;
                wait = (cmd & 0x0F) + 1u;
                break;
        }
        if (at + length > d.size()) return false;
        if (loop != 0 && loop_on_command && wait > 0) loop_waits = true;
        at += length;
    }
    return false;  // no end command
}

constexpr uint32_t kVgmRate = 44100;  // VGM counts time in samples at 44.1 kHz
// The kept loop starts this far into the loop body, so that every sample of it comes from
// inside the loop (the emulator's resampler delays its output a little), not from the intro.
constexpr uint64_t kCycleMarginFrames = 8192;
constexpr size_t kSeamFrames = 512;  // about 12 ms of blend where the kept loop joins itself
constexpr size_t kMaxCachedSamples = size_t{2} * 44100 * 180;  // three minutes of stereo
// Emulated ahead in steps this long (about 2 ms of work), so the device never waits long for
// the player's lock.
constexpr size_t kAheadSamples = 2 * 1024;

uint64_t tune_key(std::span<const uint8_t> data, int rate) {
    uint64_t h = 0xcbf29ce484222325u ^ static_cast<uint64_t>(rate);  // FNV-1a
    for (const uint8_t b : data) h = (h ^ b) * 0x100000001b3u;
    return h;
}

}  // namespace

std::vector<uint8_t> read_music_file(const std::string& path) {
    return platform::read_whole_file(path.c_str(), kMaxMusicBytes);
}

MusicPlayer::Loop MusicPlayer::plan_loop(std::span<const uint8_t> data, int rate) {
    Loop loop;
    const uint32_t total = le32(data, 0x18), loop_samples = le32(data, 0x20);
    if (le32(data, 0x1C) == 0 || loop_samples == 0 || loop_samples > total) return loop;
    const auto frames = [rate](uint64_t vgm) { return vgm * static_cast<uint64_t>(rate) / kVgmRate; };
    const uint64_t start = frames(total - loop_samples) + kCycleMarginFrames;
    const uint64_t end = start + frames(loop_samples);
    if (2 * end > kMaxCachedSamples || end - start < 2 * kSeamFrames) return loop;
    loop.cycle_start = static_cast<size_t>(2 * start);
    loop.cycle_end = static_cast<size_t>(2 * end);
    loop.pcm.reserve(loop.cycle_end);
    loop.key = tune_key(data, rate);
    return loop;
}

void MusicPlayer::EmuDeleter::operator()(Music_Emu* e) const { gme_delete(e); }

MusicPlayer::MusicPlayer() = default;
MusicPlayer::~MusicPlayer() = default;

MusicPlayer::Emu MusicPlayer::open(std::span<const uint8_t> data, int rate) {
    // Only VGM: the music files are VGM data, and other formats libgme knows are not music here.
    if (!playable_vgm(data)) return nullptr;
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
    const int rate = sample_rate();
    Emu emu = open(data, rate);
    if (!emu) return false;
    Loop loop = plan_loop(data, rate);
    const std::lock_guard lock(mutex_);
    // A tune whose loop is still kept plays from memory from its first sample.
    if (const auto k = std::find_if(kept_.begin(), kept_.end(), [&](const Loop& l) { return l.key == loop.key; });
        loop.cycle_end != 0 && k != kept_.end()) {
        loop = std::move(*k);
        kept_.erase(k);
        loop.position = 0;
    }
    emu_.swap(emu);
    keep(std::move(loop_));
    loop_ = std::move(loop);
    emulated_ = 0;
    ahead_wake_.notify_all();
    return true;  // the old emulator, now in `emu`, goes when it leaves scope
}

void MusicPlayer::stop() {
    Emu old;
    const std::lock_guard lock(mutex_);
    old.swap(emu_);
    keep(std::move(loop_));
    loop_ = Loop{};
}

void MusicPlayer::keep(Loop&& l) {
    if (!l.complete) return;  // half a loop could only go on with its emulator
    kept_.insert(kept_.begin(), std::move(l));
    size_t total = 0;
    auto fits = kept_.begin();
    while (fits != kept_.end() && total + fits->pcm.size() <= kMaxKeptSamples) total += (fits++)->pcm.size();
    kept_.erase(fits, kept_.end());
}

bool MusicPlayer::loop_kept() const {
    const std::lock_guard lock(mutex_);
    return emu_ && loop_.complete;
}

bool MusicPlayer::playing() const {
    const std::lock_guard lock(mutex_);
    return emu_ && (loop_.complete || !gme_track_ended(emu_.get()));
}

uint64_t MusicPlayer::emulated_frames() const {
    const std::lock_guard lock(mutex_);
    return emulated_;
}

void MusicPlayer::render(std::span<int16_t> stereo) {
    const std::lock_guard lock(mutex_);
    if (!ahead_.joinable()) ahead_ = std::jthread([this](std::stop_token stop) { render_ahead(stop); });
    Loop& l = loop_;
    if (!emu_ || l.cycle_end == 0) {
        emulate(stereo);
        return;
    }
    size_t out = 0;
    while (out < stereo.size()) {
        if (l.complete && l.position >= l.cycle_end) l.position = l.cycle_start;
        if (l.position < l.pcm.size()) {
            const size_t n = std::min(stereo.size() - out, l.pcm.size() - l.position);
            std::copy_n(l.pcm.begin() + static_cast<std::ptrdiff_t>(l.position), n,
                        stereo.begin() + static_cast<std::ptrdiff_t>(out));
            out += n;
            l.position += n;
            continue;
        }
        // The emulation ahead is behind (a busy machine): emulate what is asked for here.
        const size_t before = l.pcm.size();
        extend(l, stereo.size() - out);
        if (l.pcm.size() == before) stereo[out++] = 0;
    }
    ahead_wake_.notify_all();
}

void MusicPlayer::extend(Loop& l, size_t samples) {
    // Whole frames (the kept samples stay left, right, left, right), not past the loop's end.
    const size_t n = std::min(samples, l.cycle_end - l.pcm.size()) & ~size_t{1};
    if (n == 0) return;
    const size_t at = l.pcm.size();
    l.pcm.resize(at + n);
    emulate(std::span(l.pcm).subspan(at, n));
    if (l.pcm.size() == l.cycle_end) close_loop(l);
}

void MusicPlayer::close_loop(Loop& l) {
    // FM operators run freely, so the loop's second pass does not repeat the first sample for
    // sample. The loop's last samples are the same moment of the tune, one pass on, as the ones
    // before its start: blend the loop's end into those, so the jump from its end back to its
    // start is seamless, and the first pass (which may not have reached the end) is untouched.
    const size_t seam = 2 * kSeamFrames, from = l.cycle_end - seam, before = l.cycle_start - seam;
    for (size_t i = 0; i < seam; ++i) {
        const double w = static_cast<double>(i / 2 + 1) / kSeamFrames;
        int16_t& tail = l.pcm[from + i];
        tail = static_cast<int16_t>(std::lround((1.0 - w) * tail + w * l.pcm[before + i]));
    }
    l.complete = true;
}

bool MusicPlayer::wants_ahead() const { return emu_ && loop_.cycle_end != 0 && !loop_.complete; }

void MusicPlayer::render_ahead(std::stop_token stop) {
    // Below the program and the device: on a busy machine this waits, and render() catches up.
    // The thread is started from the device's, whose raised priority (or real-time policy) it
    // would otherwise inherit.
    platform::make_background_thread("music ahead");
    std::unique_lock lock(mutex_);
    // The wait returns its predicate once a stop is asked for: with a loop still to emulate
    // that is true, so the stop is checked here too, or the player's end would wait for the
    // whole loop (seconds of a long tune).
    while (ahead_wake_.wait(lock, stop, [this] { return wants_ahead(); }) && !stop.stop_requested()) {
        extend(loop_, kAheadSamples);
        lock.unlock();
        std::this_thread::yield();  // the device's turn, if it waits
        lock.lock();
    }
}

void MusicPlayer::emulate(std::span<int16_t> stereo) {
    if (!emu_ || gme_track_ended(emu_.get())) {
        std::fill(stereo.begin(), stereo.end(), int16_t{0});
        return;
    }
    // gme plays in pairs of samples; an odd count leaves one sample of silence.
    const size_t even = stereo.size() & ~size_t{1};
    emulated_ += even / 2;
    if (even > 0 && gme_play(emu_.get(), static_cast<int>(even), stereo.data()) != nullptr)
        std::fill(stereo.begin(), stereo.begin() + static_cast<std::ptrdiff_t>(even), int16_t{0});
    std::fill(stereo.begin() + static_cast<std::ptrdiff_t>(even), stereo.end(), int16_t{0});
}

}  // namespace pc98
