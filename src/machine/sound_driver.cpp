// The resident sound driver behind INT 60h. AH=0Ah plays the music file named at DS:DX from the
// current directory, AH=02h stops. AL = 0 when a request was accepted, non-zero when refused.
// Playback itself is the host's (it has the audio device); the driver decides acceptance.
#include <sys/stat.h>

#include <filesystem>

#include "machine/machine.h"

namespace pc98 {

namespace {

bool opens_as_music(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void Machine::sound_driver(Regs& r) {
    const std::string name = read_string(r.ds_dx(), 128);
    switch (r.ah()) {
        case 0x0A: {
            const bool ok = !name.empty() && opens_as_music(name);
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
            host_->on_sound(*this, SoundEvent::Stop, name, {});
            r.set_al(0);
            break;
        default:
            r.set_al(0xFF);
            break;
    }
}

}  // namespace pc98
