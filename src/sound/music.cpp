#include "sound/music.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "machine/machine.h"
#include "scenario/text_window.h"
#include "screen/timing.h"
#include "shell/state/game_state.h"

namespace game {

namespace {

constexpr uint8_t kSoundInterrupt = 0x60;
constexpr uint8_t kPlayRequest = 0x0A, kStopRequest = 0x02;
// The driver reads the name from memory it reaches: a placeholder's 65 bytes and the NUL.
constexpr size_t kNameBytes = 66;


}  // namespace

uint8_t sound_driver_call(const char* name, int16_t mode) {
    pc98::Machine& m = pc98::machine();
    static const char key = 0;  // identifies the name buffer on every machine
    const pc98::FarPtr buffer = m.alloc_conventional_once(&key, kNameBytes);
    // Bounded: a name longer than the buffer is cut, never written past it.
    const size_t n = std::min(std::strlen(name), kNameBytes - 1);
    m.write_block(buffer, std::span(reinterpret_cast<const uint8_t*>(name), n));
    m.write8(pc98::FarPtr{static_cast<uint16_t>(buffer.off + n), buffer.seg}, 0);

    pc98::Regs r;
    r.set_ah(mode == MUSIC_MODE_STOP ? kStopRequest : kPlayRequest);
    r.set_al(0x01);
    r.ds = buffer.seg;
    r.dx = buffer.off;
    m.int86(kSoundInterrupt, r);
    const uint8_t result = r.al();

    if (mode == MUSIC_MODE_PLAY) {
        // It records the request, not whether the driver took it.
        gs.music_playing = 1;
        if (result != 0) {
            show_entry(show_same_page, kRefusedMusicEntry);
        }
    } else {
        // Quirk kept: a mode other than 0 and 1 sends a play request but records a stop.
        gs.music_playing = 0;
    }
    return result;
}

void start_music(const char* name, int16_t pause) {
    if (gs.sound_on != 1) return;
    if (pause == 1) wait_ticks(kMusicPauseTicks);
    sound_driver_call(name, MUSIC_MODE_PLAY);
}

void stop_music() {
    if (gs.music_playing == 1) sound_driver_call(gs.current_music, MUSIC_MODE_STOP);
}

void change_music(const char* name, int16_t pause) {
    sound_driver_call(gs.current_music, MUSIC_MODE_STOP);
    gs.current_music = name;
    start_music(name, pause);
}

void toggle_sound() {
    if (gs.music_playing == 1) {
        stop_music();
        gs.sound_on = 0;
    } else {
        gs.sound_on = 1;
        sound_driver_call(gs.current_music, MUSIC_MODE_PLAY);
    }
}

void music_gun_s() { change_music("gun_s.o", 0); }
void music_ful_auto() { change_music("ful_auto.o", 0); }
void music_vic2() { change_music("vic2.o", 0); }
void music_hit() { change_music("hit.o", 0); }
void music_charge() { change_music("charge.o", 0); }
void music_keiba2() { change_music("keiba2.o", 0); }
void music_keiba3() { change_music("keiba3.o", 0); }
void music_casino2() { change_music("casino2.o", 1); }
void music_pelmon() { change_music("pelmon.o", 1); }
void music_or_main() { change_music("or_main.o", 1); }
void music_mimi() { change_music("mimi.o", 1); }
void music_anj2() { change_music("anj2.o", 1); }
void music_yulia() { change_music("yulia.o", 1); }
void music_sayaka() { change_music("sayaka.o", 1); }
void music_cuzco() { change_music("cuzco.o", 1); }
void music_syugeki2() { change_music("syugeki2.o", 1); }
void music_combat2() { change_music("combat2.o", 1); }

}  // namespace game
