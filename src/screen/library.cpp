/*
 * Puts the machine into the program's graphics, text, mouse and key set-up and takes it back out.
 * Key programming passes through one far buffer and INT DCh: installing first copies the resident
 * definitions into two saved arrays, then writes new ones, and restoring writes the arrays back.
 * Restoring therefore needs an earlier install, since the arrays start out as zeros. Key groups
 * beyond the basic table are touched only on DOS 3.30 or later.
 */
#include "screen/library.h"

#include "machine/machine.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "screen/region_store.h"
#include "screen/text.h"
#include "shell/state/game_state.h"

namespace game {

std::array<uint8_t, kKeyTableBytes> saved_key_table{};
std::array<std::array<uint8_t, 16>, 25> saved_extra_keys{};

namespace {

constexpr uint8_t kReadKeys = 0x0C, kWriteKeys = 0x0D, kExtraKeyMode = 0x0F;
constexpr uint16_t kDos330 = 330;

// The extra keys in the order they are saved: CTRL+f1-f10, vf1-vf5, SHIFT+vf1-vf5, CTRL+vf1-vf5,
// and the second byte each is set to send after FFh.
struct ExtraKeys {
    uint16_t first_number, count;
    uint8_t first_code;
};
// With the basic table using 41h-4Ah and 50h-59h, these groups fill 4Bh-4Fh and 5Ah-6Dh, so no two
// of these keys share a second byte. The counts add up to 25, the size of saved_extra_keys.
constexpr std::array<ExtraKeys, 4> kExtraKeys = {{{42, 10, 0x5F}, {32, 5, 0x4B}, {37, 5, 0x5A}, {52, 5, 0x69}}};

constexpr std::array<uint8_t, 11> kEditingKeyCodes = {0x19, 0x1A, 0x12, 0x7F, 0x1E, 0x1D, 0x1C, 0x1F, 0x0C, 0x01, 0x0B};

// A far buffer for the key tables, in memory the DOS service reaches.
pc98::FarPtr key_buffer() { return pc98::machine().alloc_conventional_once(&saved_key_table, kKeyTableBytes); }

uint16_t dos_version() {
    pc98::Regs r;
    r.set_ah(0x30);
    pc98::machine().int86(0x21, r);
    // The major version comes in AL and the minor in AH: 3 and 30 give 330.
    return static_cast<uint16_t>(r.al() * 100 + r.ah());
}

}  // namespace

void function_key_call(uint8_t sub_function, pc98::FarPtr buffer, uint16_t ax) {
    pc98::Regs r;
    r.set_cl(sub_function);
    r.ax = ax;
    r.ds = buffer.seg;
    r.dx = buffer.off;
    pc98::machine().int86(0xDC, r);
}

void install_function_keys() {
    pc98::Machine& m = pc98::machine();
    const pc98::FarPtr buf = key_buffer();
    // Read before anything is written; a second install without a restore between would save the
    // program's own keys here and lose the originals.
    function_key_call(kReadKeys, buf, 0);
    m.read_block(buf, saved_key_table);

    std::array<uint8_t, kKeyTableBytes> table{};
    for (size_t i = 0; i < 10; ++i) {
        table[16 * i] = 0xFF;
        table[16 * i + 1] = static_cast<uint8_t>(0x41 + i);
        table[160 + 16 * i] = 0xFF;
        table[160 + 16 * i + 1] = static_cast<uint8_t>(0x50 + i);
    }
    // Twenty 16-byte entries take bytes 0-319, and eleven 6-byte entries then end exactly at 386.
    // Bytes not set stay zero.
    for (size_t i = 0; i < kEditingKeyCodes.size(); ++i) table[320 + 6 * i] = kEditingKeyCodes[i];
    m.write_block(buf, table);
    function_key_call(kWriteKeys, buf, 0);

    if (dos_version() < kDos330) return;
    function_key_call(kExtraKeyMode, buf, 0);
    size_t slot = 0;
    for (const ExtraKeys& group : kExtraKeys) {
        for (uint16_t k = 0; k < group.count; ++k, ++slot) {
            const uint16_t number = static_cast<uint16_t>(group.first_number + k);
            function_key_call(kReadKeys, buf, number);
            m.read_block(buf, saved_extra_keys[slot]);
            std::array<uint8_t, 16> def{};
            def[0] = 0xFF;
            def[1] = static_cast<uint8_t>(group.first_code + k);
            m.write_block(buf, def);
            function_key_call(kWriteKeys, buf, number);
        }
    }
}

void restore_function_keys() {
    pc98::Machine& m = pc98::machine();
    const pc98::FarPtr buf = key_buffer();
    m.write_block(buf, saved_key_table);
    function_key_call(kWriteKeys, buf, 0);
    if (dos_version() < kDos330) return;
    size_t slot = 0;
    // The group order must match the installation, so that slot finds the definition of the same
    // key.
    for (const ExtraKeys& group : kExtraKeys) {
        for (uint16_t k = 0; k < group.count; ++k, ++slot) {
            m.write_block(buf, saved_extra_keys[slot]);
            function_key_call(kWriteKeys, buf, static_cast<uint16_t>(group.first_number + k));
        }
    }
    function_key_call(kExtraKeyMode, buf, 1);
}

void screen_library_begin(int16_t rows, int16_t mouse) {
    lio_init();
    graphics_screen(3, 0, 0, 1);
    set_text_mode(rows, 1);
    if (mouse) init_mouse();
    install_function_keys();
    region_store_init(0, 0);
    graphics_clear();
    text_begin();
    gs.current_window = nullptr;
    gs.window_active = 0;
}

void screen_library_end() {
    restore_function_keys();
    shutdown_mouse();
    // Comes before the cursor shape, which is chosen by text_state.rows.
    if (text_state.rows == 20) set_text_mode(25, 1);
    set_cursor_shape(0);
    graphics_clear();
    text_end();
    // Comes after text_end, so the console cursor lands on the home position set there.
    cursor_on();
}

}  // namespace game
