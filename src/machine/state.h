// The whole state of the emulated machine as one plain record. It lives in a shared memory
// mapping, so that a child program (the scroll viewer) started by the game runs on the same
// machine: the same memory, the same screen, the same clock. Nothing in it is a pointer.
#pragma once

#include <array>
#include <cstdint>

#include "machine/types.h"

namespace pc98 {

// The MS-DOS console: cursor, attribute and the escape sequence being received.
struct ConsoleState {
    uint8_t x = 0, y = 0;            // cursor cell
    uint8_t attr = 0xE1;             // attribute byte written with each character
    uint8_t pending_lead = 0;        // lead byte of a Shift-JIS pair not yet complete
    uint8_t cursor_shown = 1;        // ESC [>5l / [>5h
    uint8_t fkey_line_hidden = 0;    // ESC [>1h / [>1l
    uint8_t rows = 25;               // ESC [>3l (25) / [>3h (20)
    uint8_t esc_len = 0;             // bytes of an escape sequence received so far (0 = none)
    std::array<uint8_t, 32> esc{};
    // Plain text written to standard output since the last line end, mirrored to the host's stderr.
    uint16_t line_len = 0;
    std::array<uint8_t, 256> line{};
};

// The text display controller and the CRT BIOS display areas.
struct CrtState {
    uint8_t gdc_command = 0;
    uint8_t gdc_param_index = 0;
    std::array<uint8_t, 3> cursor_form = {0x8F, 0x00, 0xCB};  // GDC CSRFORM parameters
    // Display areas (INT 18h AH=0Eh/0Fh): start byte offset in the code plane, rows shown.
    uint8_t area_count = 1;
    std::array<uint16_t, 4> area_start{};
    std::array<uint16_t, 4> area_lines = {25, 0, 0, 0};
    uint8_t smooth_raster = 0;  // port 76h: raster lines the scroll band is moved up
    uint8_t scroll_upper = 0;   // port 78h
    uint8_t scroll_lower = 0;   // port 7Ah
    uint8_t text_display_on = 1;
};

// The graphics ROM's own settings (view window and colours), kept between LIO calls.
struct LioState {
    uint8_t screen_mode = 3, screen_switch = 0, display_byte = 1;
    int16_t view_x1 = 0, view_y1 = 0, view_x2 = kScreenWidth - 1, view_y2 = kScreenHeight - 1;
    uint8_t view_fill = 255, view_border = 255;   // 255 = none
    uint8_t background = 0, border = 0, foreground = 7, palette_mode = 2;
};

// The 16-colour palette of power-on and of the graphics ROM's 16-colour mode (0GRB).
inline constexpr std::array<uint16_t, 16> kDefaultPalette = {0x000, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF,
                                                             0x000, 0x007, 0x070, 0x077, 0x700, 0x707, 0x770, 0x777};

struct GraphicsState {
    uint8_t access_page = 0;    // port A6h
    uint8_t display_page = 0;   // port A4h
    uint8_t display_on = 1;
    uint8_t palette_index = 0;  // port A8h
    uint8_t analog = 1;         // 16 colours from 4,096 (port 6Ah bit 0); else 8 digital colours
    std::array<uint16_t, 16> palette{};  // 0GRB, 4 bits each
};

// What the mouse driver knows. The host writes position and buttons; the driver does the rest.
struct MouseState {
    uint8_t installed = 1;
    uint8_t mask_dialect = 0;     // buttons reported as a bit mask in BX
    int16_t x = 320, y = 200;
    std::array<uint8_t, 2> physical{};    // host's button state: 0 left, 1 right
    std::array<uint8_t, 2> reported{};    // down as the driver reports it (held at least 8 retraces)
    std::array<uint64_t, 2> held_until{}; // retrace number before which a press stays reported
    std::array<uint16_t, 2> presses{};    // since the last press-information call
    std::array<int16_t, 2> press_x{}, press_y{};
    int16_t show_count = -1;              // the pointer is drawn while this is >= 0
    int16_t hot_x = 0, hot_y = 0;
    std::array<uint16_t, 32> pattern{};   // as the program handed it (see mouse driver)
};

struct KeyboardState {
    // MS-DOS's type-ahead buffer, filled by the host from key events.
    std::array<uint8_t, 256> buffer{};
    uint16_t head = 0, count = 0;
    uint8_t shift = 0;               // INT 18h AH=02h: bit 0 SHIFT, bit 4 CTRL
    uint32_t release_shift_at = 0;   // scripted SHIFT/CTRL stays held until this many bytes are read
    uint8_t scripted_shift = 0;
    uint32_t bytes_read = 0;
    // INT DCh: the function-key table (f1-f10, SHIFT+f1-f10, eleven editing keys), the
    // extra keys (numbers 32-56) and the mode set with CL=0Fh.
    std::array<uint8_t, 386> fkey_table{};
    std::array<std::array<uint8_t, 16>, 25> extra_keys{};
    uint16_t extra_mode = 1;
};

struct ClockState {
    uint64_t now_ns = 0;            // machine time since power-on
    uint64_t retraces = 0;          // vertical retraces since power-on
    uint8_t pic_mask = 0xFF;        // port 02h; bit 2 masks IRQ 2 (vertical retrace)
    uint8_t retrace_armed = 0;      // port 64h written since the last retrace interrupt
    uint8_t timer_pending = 0;      // INT 1Ch one-shot armed
    uint64_t timer_due_ns = 0;
    uint32_t start_centis = 12 * 360000;   // time of day at power-on, in hundredths
    uint8_t buzzer_on = 0;          // port 37h
    // In a window machine time follows the monotonic wall clock, `speed` times as fast while the
    // host fast-forwards: wall = base + (monotonic - origin) * speed. Machine time itself moves
    // from event to event (retraces, the interval timer) as the wall clock passes them, exactly
    // as the virtual clock does, so a session replays headless to the same states. The base moves
    // forward when the program falls far behind, so time never jumps.
    uint8_t realtime = 0;
    uint8_t speed = 1;
    int64_t wall_origin_ns = 0;
    uint64_t wall_base_ns = 0;
};

inline constexpr uint32_t kStateMagic = 0x39385043;  // "CP89"

struct MachineState {
    uint32_t magic = kStateMagic;
    uint32_t size = sizeof(MachineState);
    uint16_t dos_version = 0x1E03;  // AL major, AH minor, as INT 21h AH=30h returns them
    uint8_t closed = 0;             // the player closed the window
    uint8_t reserved = 0;

    std::array<uint8_t, kConventionalBytes> conventional{};
    std::array<uint8_t, kTextBytes> text{};
    std::array<std::array<std::array<uint8_t, kPlaneWindow>, kPlaneCount>, kPageCount> planes{};
    std::array<uint8_t, kRomBytes> rom{};

    ClockState clock;
    ConsoleState console;
    CrtState crt;
    GraphicsState graphics;
    LioState lio;
    MouseState mouse;
    KeyboardState keyboard;
};

}  // namespace pc98
