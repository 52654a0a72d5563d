// The PC-9801 as the game sees it: memory reached by segment:offset, I/O ports, the interrupt
// vector table with the ROM and driver services behind it, and the clock with its idle point.
//
// Services the machine provides (BIOS, MS-DOS, the mouse and sound drivers, the graphics ROM)
// and handlers a program installs are native functions. Each one is given an address, and the
// vector table holds that address as a real 4-byte value, so programs may read, compare, save
// and restore vectors exactly as on the hardware; `call_far` runs whatever an address stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "machine/host.h"
#include "machine/music_player.h"
#include "machine/state.h"
#include "machine/types.h"

namespace pc98 {

using Routine = std::function<void(Regs&)>;

// Thrown by MS-DOS's terminate (INT 21h AH=4Ch) and by a close of the window: the program's
// stack unwinds to the host's run function, which ends the process with `status`. Not a
// std::exception, so no handler of the program's own mistakes it for an error.
struct ProgramTerminated {
    int status;
};

struct MachineConfig {
    bool mouse = true;
    bool mask_dialect = false;     // a mouse driver reporting buttons as a bit mask in BX
    uint8_t dos_major = 3, dos_minor = 30;
    uint32_t start_centis = 12 * 360000;   // time of day at power-on
};

class Machine {
public:
    // A fresh machine whose state this object owns (in a shared mapping a child can attach to).
    Machine(const MachineConfig& config, Host& host);
    // A machine over the state mapping of a parent program (`state_fd`, inherited): a child
    // program at `depth` (1 or 2) attached to its parent's machine.
    Machine(int state_fd, uint8_t depth, Host& host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    MachineState& state() { return *state_; }
    const MachineState& state() const { return *state_; }
    Host& host() { return *host_; }
    void set_host(Host& host) { host_ = &host; }
    int state_fd() const { return state_fd_; }
    // 0 for the first program, 1 or 2 for a program started by another on this machine.
    uint8_t depth() const { return depth_; }

    // --- Memory -------------------------------------------------------------------------
    uint8_t read8(uint32_t linear) const;
    void write8(uint32_t linear, uint8_t v);
    uint8_t read8(FarPtr p) const { return read8(p.linear()); }
    void write8(FarPtr p, uint8_t v) { write8(p.linear(), v); }
    uint16_t read16(FarPtr p) const;
    void write16(FarPtr p, uint16_t v);
    uint32_t read32(FarPtr p) const;
    void write32(FarPtr p, uint32_t v);
    // Block moves, forward byte order, no overlap handling (as `rep movsb`). Bytes that fall
    // outside any memory are dropped on write and read as FFh.
    void copy(FarPtr dst, FarPtr src, size_t n);
    void read_block(FarPtr src, std::span<uint8_t> out) const;
    void write_block(FarPtr dst, std::span<const uint8_t> in);
    void fill8(FarPtr dst, uint8_t v, size_t n);
    void fill16(FarPtr dst, uint16_t v, size_t n);
    // A NUL-terminated string at p (at most max bytes).
    std::string read_string(FarPtr p, size_t max = 256) const;
    // Direct views of video memory for the renderer, blitters and tests.
    std::span<uint8_t, kTextBytes> text_memory() { return state_->text; }
    std::span<uint8_t, kPlaneWindow> plane(int page, int plane) { return state_->planes[page][plane]; }
    // Conventional memory for buffers a program hands to services by address (16-byte aligned).
    FarPtr alloc_conventional(size_t bytes);
    // The same, once per `key` on this machine (a library's buffer keeps its place).
    FarPtr alloc_conventional_once(const void* key, size_t bytes);

    // --- Ports ----------------------------------------------------------------------------
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // --- Interrupts and far calls -----------------------------------------------------------
    FarPtr vector(uint8_t n) const;
    void set_vector(uint8_t n, FarPtr p);
    // Gives a native routine an address in this program's code segment.
    FarPtr install_routine(Routine r);
    // The same, once per `key` on this machine: a library's handler keeps one address however
    // often it is installed (the key is any address of the library's, e.g. its variable).
    FarPtr install_routine_once(const void* key, Routine r);
    // Gives a routine a fixed address (ROM services, the graphics ROM's entry points).
    void install_routine_at(FarPtr at, Routine r);
    void int86(uint8_t n, Regs& r);
    void call_far(FarPtr p, Regs& r);

    // --- Time -------------------------------------------------------------------------------
    // The idle point of every waiting loop: lets time pass to the next event (retrace, timer,
    // input) without burning the processor, and runs the interrupts that came due.
    void idle();
    uint64_t now_ns() const { return state_->clock.now_ns; }
    uint64_t retraces() const { return state_->clock.retraces; }
    // Time of day derived from the power-on time and machine time.
    struct TimeOfDay { uint8_t hour, minute, second, hundredths; };
    TimeOfDay time_of_day() const;
    // Makes machine time follow the wall clock (a window) instead of the virtual clock.
    void set_realtime(bool on);
    // The real clock runs `speed` (1 or more) times as fast: the host's fast-forward.
    void set_speed(unsigned speed);
    unsigned speed() const { return state_->clock.speed; }
    // Machine time as the wall clock has it now (the real clock only).
    uint64_t wall_ns() const;
    // Real nanoseconds until the wall clock reaches machine time `machine_ns` (0 when it has).
    uint64_t real_ns_until(uint64_t machine_ns) const;
    // Runs what came due (retraces, the interval timer, a close request). The idle point does
    // this itself; a program waiting on a child calls it to act on a close during the child.
    void service();
    // Counts a poll of an input service; a loop that polls without idling idles every so often.
    void note_poll();
    // What to do when the player closes the window (the game quits as its quit does). Without
    // one, or when it returns, the program ends with status 1 (ProgramTerminated).
    void set_close_handler(std::function<void()> f) { close_handler_ = std::move(f); }

    // --- Input from the host ---------------------------------------------------------------
    void key_bytes(std::span<const uint8_t> bytes);    // typed characters, already Shift-JIS
    enum class Key : uint8_t {
        Esc, Return, Bs, Tab, Up, Down, Left, Right, Ins, Del, Home, Help, RollUp, RollDown,
        F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, Vf1, Vf2, Vf3, Vf4, Vf5, Space,
    };
    // A PC-98 key pressed, delivered through the function-key table the program installed.
    // `scripted` keeps the modifiers held until the program has read the key's bytes.
    void key_press(Key k, bool shift, bool ctrl, bool scripted = false);
    void set_modifiers(bool shift, bool ctrl);
    void mouse_move(int x, int y);
    void mouse_button(int button, bool down);   // 0 left, 1 right

    // The sound driver's music: the host's audio callback renders from it (thread-safe).
    MusicPlayer& music() { return music_; }

    // Standard output of the program through MS-DOS (console + mirrored to stderr).
    void console_write(std::string_view bytes);

private:
    void init_fresh(const MachineConfig& config);
    void install_services();
    void run_due_events();
    void on_retrace();
    uint8_t* resolve(uint32_t linear, size_t& contiguous) const;

    // Services (machine/bios.cpp, dos.cpp, mouse.cpp, sound_driver.cpp, lio.cpp).
    void crt_bios(Regs& r);
    void timer_bios(Regs& r);
    void dos(Regs& r);
    void dos_exec(Regs& r);
    void dos_fkeys(Regs& r);
    void mouse_driver(Regs& r);
    void sound_driver(Regs& r);
    void install_lio();
    void console_putc(uint8_t c);
    void console_escape();
    void console_scroll();
    int dos_read_byte(bool wait);
    void mouse_on_retrace();

    MachineState* state_ = nullptr;
    int state_fd_ = -1;
    uint8_t depth_ = 0;
    uint8_t child_status_ = 0;   // the return code of the last program EXEC ran (INT 21h AH=4Dh)
    bool owns_state_ = false;
    Host* host_ = nullptr;
    std::unordered_map<uint32_t, Routine> routines_;
    std::unordered_map<const void*, FarPtr> keyed_routines_;
    uint16_t next_routine_off_ = 0;
    uint16_t code_segment_ = 0;
    uint32_t alloc_next_ = 0;
    uint32_t alloc_end_ = 0;
    std::unordered_map<const void*, FarPtr> keyed_buffers_;
    uint32_t poll_streak_ = 0;
    std::function<void()> close_handler_;
    bool closing_ = false;
    MusicPlayer music_;
};

// The machine the program runs on. Set by the program's boot (or a test fixture).
Machine& machine();
void set_current_machine(Machine* m);

// Font-ROM reading for INT 18h AH=14h and the renderer, in the layout the BIOS returns.
void font_pattern(uint16_t code, std::span<uint8_t, 34> out);

}  // namespace pc98
