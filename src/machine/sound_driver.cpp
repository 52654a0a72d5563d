// The resident sound driver behind INT 60h. AH=0Ah plays the music file named at DS:DX from the
// current directory, AH=02h stops. AL = 0 when a request was accepted, non-zero when refused.
// The machine's music player plays the file; a host with an audio device pulls its samples,
// a headless one never does, so both accept and refuse alike.
#include <filesystem>
#include <fstream>
#include <vector>

#include "machine/machine.h"

namespace pc98 {

namespace {

// Music files are small; a larger file is not one of them.
constexpr std::uintmax_t kMaxMusicBytes = 16u << 20;

std::vector<uint8_t> read_music_file(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path path(name);
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxMusicBytes) return {};
    std::vector<uint8_t> data(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) return {};
    return data;
}

}  // namespace

void Machine::sound_driver(Regs& r) {
    const std::string name = read_string(r.ds_dx(), 128);
    switch (r.ah()) {
        case 0x0A: {
            // A plain file name: the driver looks in the current directory only.
            const bool plain = !name.empty() && name.find('/') == std::string::npos;
            const bool ok = plain && music_.play(read_music_file(name));
            std::string path;
            if (ok) {
                std::error_code ec;
                path = std::filesystem::absolute(name, ec).string();
            }
            host_->on_sound(*this, ok ? SoundEvent::PlayAccepted : SoundEvent::PlayRefused, name, path);
            r.set_al(ok ? 0 : 1);
            break;
        }
        case 0x02:
            music_.stop();
            host_->on_sound(*this, SoundEvent::Stop, name, {});
            r.set_al(0);
            break;
        default:
            r.set_al(0xFF);
            break;
    }
}

}  // namespace pc98
