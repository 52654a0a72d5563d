// Sound control: requests to the resident sound driver (INT 60h), the current music and the
// sound switch. Scenes pick music through the selectors, one per music file.
#pragma once

#include <cstdint>

namespace game {

inline constexpr int16_t MUSIC_MODE_STOP = 0;
inline constexpr int16_t MUSIC_MODE_PLAY = 1;
inline constexpr uint16_t kMusicPauseTicks = 40;     // before a piece that has a pause
inline constexpr int16_t kRefusedMusicEntry = 27;    // of "same.tx"

// One request to the driver; returns its result byte (AL: 0 accepted).
uint8_t sound_driver_call(const char* name, int16_t mode);
void start_music(const char* name, int16_t pause);
void stop_music();
void change_music(const char* name, int16_t pause);
void toggle_sound();

// Selectors.
void music_gun_s();
void music_ful_auto();
void music_vic2();
void music_hit();
void music_charge();
void music_keiba2();
void music_keiba3();
void music_casino2();
void music_pelmon();
void music_or_main();
void music_mimi();
void music_anj2();
void music_yulia();
void music_sayaka();
void music_cuzco();
void music_syugeki2();
void music_combat2();

}  // namespace game
