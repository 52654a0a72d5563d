#include "machine/music_player.h"

#include <gme/gme.h>

#include <algorithm>
#include <cstring>

namespace pc98 {

namespace {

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
// those two chips' writes and waits, complete up to its end command, whose loop (if any) starts
// on a command and waits.
bool playable_vgm(std::span<const uint8_t> d) {
    if (d.size() <= kVgmHeaderBytes || std::memcmp(d.data(), "Vgm ", 4) != 0) return false;
    if (uint64_t{le32(d, 0x04)} + 4 != d.size()) return false;
    const uint32_t version = le32(d, 0x08);
    if (version < 0x110 || version > 0x171) return false;
    if (!plausible_clock(le32(d, 0x0C)) || !plausible_clock(le32(d, 0x2C))) return false;
    if (le32(d, 0x10) != 0 || le32(d, 0x30) != 0) return false;  // YM2413, YM2151: not ours
    if (le32(d, 0x0C) == 0 && le32(d, 0x2C) == 0) return false;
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
            case 0x4F: case 0x50: length = 2; break;        // Game Gear stereo, SN76489 write
            case 0x52: case 0x53: length = 3; break;        // YM2612 port 0 / port 1 write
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

}  // namespace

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
