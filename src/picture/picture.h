// Pictures on the graphics screen: the loader with its cache, the decoder, the standard palettes,
// the display effects and the wrappers the scenes use for their recurring pictures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

inline constexpr std::size_t kCacheSlots = 17;
inline constexpr std::size_t kCacheSlotBytes = 2230;
inline constexpr std::size_t kCacheBufferBytes = 37920;
inline constexpr std::size_t kPackedBufferBytes = 64016;
inline constexpr std::size_t kPlaneBufferBytes = 64016;
// The most data a positive kind other than 10 may hold, and the part of a streamed picture that
// goes to `plane_buffer` before the rest goes to `packed_buffer`.
inline constexpr std::size_t kPictureDataLimit = 64000;
inline constexpr std::size_t kStreamSplit = 64000;

// The three far buffers, zero at start and owned by the picture subsystem for the whole run.
extern std::array<std::uint8_t, kCacheBufferBytes> cache_buffer;
extern std::array<std::uint8_t, kPackedBufferBytes> packed_buffer;
extern std::array<std::uint8_t, kPlaneBufferBytes> plane_buffer;

// The header words the loader reads (the last file's header, or a cache slot's size).
std::int16_t picture_width();
std::int16_t picture_height();

// Reads the picture (or a cache slot) and draws it by `picture_effect`. 0 = done (also after a
// cache store), 1 = the file cannot be opened, 2 = the signature does not match.
std::int16_t load_picture(std::int16_t x, std::int16_t y, const char* name);
// Decodes by `picture_kind`: 3 from `packed_buffer`, 10 from the file; other kinds do nothing.
void decode_picture(std::uint16_t byte_count);
void set_standard_palette();

void show_picture();
void plot_pixel(std::int16_t x, std::int16_t y, std::int16_t colour);

// Wrappers for the game's recurring pictures.
// Shows `name` at (x, y) with the kind, effect and palette settings as they stand.
void show_picture_at(std::int16_t x, std::int16_t y, const char* name);
void load_gunfight_picture();
void show_roulette_screen();
void show_ball();
void show_picture_reveal(std::int16_t x, std::int16_t y, const char* name, std::int16_t transparent);
void erase_picture_wipe(std::int16_t x, std::int16_t y, const char* name);
void set_packed_defaults();
void set_raw_defaults();
void show_chip();
void show_chip_on_number();
void show_reveal_at_152_88();
void show_transparent_picture();
void set_cache_draw();

}  // namespace game
