// The one record of variables that the game's subsystems share. It exists once for the whole
// run, starts zero-filled, and receives its start values in `init_state`. Fields shared between
// subsystems come first, in their fixed order; each subsystem's own fields follow in its section.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace game {

struct Window;
using Handler = void (*)();

// The buffer `text_path` points at receives a full path of the platform's maximum length.
inline constexpr size_t kTextPathBytes = PATH_MAX + 1;
// The scenario reader's line buffer: a chunk of up to 80 bytes and its NUL.
inline constexpr size_t kTextLineBytes = 81;

struct GameState {
    // --- Shared fields ------------------------------------------------------------------------
    uint16_t last_press_y, last_press_x;
    int16_t shots_fired, gunmen_hit, hit_rate, enemy_shots, player_hits_taken, shots_left, gunmen_missed;
    int16_t entered_amount;
    char* text_path;
    int16_t bet_amount;
    int16_t crosshair_on;
    int16_t entry_limit_mode;
    int16_t track_pointer;
    Window* current_window;
    int16_t pass_delay;
    int16_t text_row;
    int16_t left_bunny_clicks;   // the shooting gallery's shot_pending has a field of its own below
    int16_t picture_effect;
    int16_t picture_x;
    std::array<int16_t, 300> random_table;
    int16_t right_bunny_clicks;  // the gallery's magazine_shots: below
    int16_t picture_y;
    int16_t text_colour;
    int16_t picture_kind;
    int16_t window_active;
    int16_t answer_yes;
    int16_t line_delay;
    int16_t picture_transparent;
    const char* current_music;
    int16_t sound_on;
    int16_t click_column, click_row;
    int16_t music_playing;
    int16_t wipe_source;
    const char* text_file_name;
    int16_t roulette_number;     // the gallery's target_position: below
    int16_t chip_column;         // the gallery's damage_count: below
    int16_t raid_happened;       // the gallery's bout_quota: below
    int16_t palette_choice;
    int16_t calculator_exit;     // the gallery's bout_kills: below
    int16_t close_requested;
    int16_t text_line_size;
    Handler pending_handler;
    std::array<uint8_t, 4> time_of_day;  // hour, minute, second, hundredths
    const char* picture_name;
    int16_t text_column;
    int16_t text_entry;
    int16_t money;
    int16_t gallery_mode;

    // --- Window engine --------------------------------------------------------------------------
    int16_t insert_mode;

    // --- Pictures -------------------------------------------------------------------------------
    std::array<uint8_t, 234> picture_header;     // the last file's header; width at 84, height at 86
    uint16_t picture_data_offset;                // 0, or 264 once the data part is about to be read
    uint16_t picture_data_size;                  // data bytes read into a buffer or taken from a slot
    uint16_t plane_size;                         // (width / 8) x height
    int16_t cache_slot;                          // 0-16
    std::array<int16_t, 17> cache_width, cache_height;
    std::array<uint16_t, 17> cache_size;
    std::array<uint8_t, 4096> lzss_ring;
    std::array<uint8_t, 5> transparency_scratch;

    // --- Scenario text --------------------------------------------------------------------------
    int16_t text_in_marker;
    std::FILE* text_file;
    std::array<char, kTextLineBytes> text_line;
    int16_t prompt_last_row;

    // --- Casino ---------------------------------------------------------------------------------
    int16_t bet_multiplier;
    int16_t chip_x, chip_y;
    uint16_t consolation_count;
    std::array<int16_t, 5> horse_columns, horse_rows, horse_odds;
    int16_t chosen_horse;
    int16_t race_course;
    int16_t race_turn;
    uint16_t races_lost;
    std::array<char, 10> entry_text;
    int16_t entry_free_column;
    int16_t entry_cursor_column;
    int16_t amount_confirmed;

    // --- Shooting gallery -------------------------------------------------------------------------
    int16_t shot_pending;
    int16_t magazine_shots;
    int16_t target_position;
    int16_t damage_count;
    int16_t bout_quota;
    int16_t bout_kills;
    int16_t magazines_used;
    int16_t gunman_position;
    int16_t gunman_visible;
    int16_t hit_this_appearance;
    uint32_t shot_clock;
    uint32_t fire_limit;
    int16_t bout_over;
};

extern GameState gs;

// Shared flags that live beside the record.
extern int16_t quit_confirmed;
extern int16_t cache_mode;
inline constexpr int16_t REGION_REPEAT_DELAY = 3;

}  // namespace game
