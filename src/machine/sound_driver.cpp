// The resident sound driver behind INT 60h. AH=0Ah plays the music file named at DS:DX from the
// current directory, AH=02h stops. AL = 0 when a request was accepted, non-zero when refused.
// The machine's music player plays the file; a host with an audio device pulls its samples,
// a headless one never does, so both accept and refuse alike.
#include <filesystem>

#include "machine/machine.h"

namespace pc98 {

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
