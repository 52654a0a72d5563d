// A small program for the window tests: it runs its command-line steps in order on the machine
// and reports what reaches it on standard error, one line each:
//
//   pattern:K   draws the test pattern K on graphics page 0 (colour (7x + 3y + K) mod 16), text hidden
//   keys        programs the function-key table the way the screen library does
//   ready       prints "ready"
//   input       for ever: prints "click X Y" / "right X Y" for each press, "key HH" for each byte typed
//   prompt:N    a blinking prompt that waits for a key as the page prompt does, for N retraces
//               (0: until a key comes)
//   beep:N      the buzzer on for N retraces
//   play:NAME   asks the sound driver to play NAME; prints "play accepted" or "play refused"
//   stop        asks the sound driver to stop
//   wait:N      lets N retraces pass
//   run:LINE    starts LINE through the command processor (a child on the same machine)
//   gamepad     attaches a virtual game controller inside this process (SDL's virtual joystick)
//               and drives it: prints "where X Y" after each motion, and what the presses give
//               (as "input" does), then "gamepad done"
//   time        prints the time of day MS-DOS gives, "time HH:MM:SS.CC"
//   hang        prints "hanging PID" and then never calls the machine again, as a hung program
//   exit:S      ends with status S (the end of the steps ends with 0)
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/boot.h"
#include "machine/machine.h"
#include "screen/command.h"

namespace {

using pc98::Machine;
using pc98::Regs;

void say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void wait_retraces(Machine& m, uint64_t n) {
    const uint64_t until = m.retraces() + n;
    while (m.retraces() < until) m.idle();
}

void draw_pattern(Machine& m, int k) {
    for (int y = 0; y < pc98::kScreenHeight; ++y)
        for (int xb = 0; xb < pc98::kBytesPerLine; ++xb) {
            std::array<uint8_t, 4> planes{};
            for (int bit = 0; bit < 8; ++bit) {
                const int x = xb * 8 + bit;
                const int colour = (7 * x + 3 * y + k) & 15;
                for (int p = 0; p < 4; ++p)
                    if (colour & (1 << p)) planes[static_cast<size_t>(p)] |= static_cast<uint8_t>(0x80 >> bit);
            }
            for (int p = 0; p < 4; ++p) m.plane(0, p)[static_cast<size_t>(y * pc98::kBytesPerLine + xb)] = planes[static_cast<size_t>(p)];
        }
    m.console_write("\x1b[>5h\x1b[>1h");  // cursor and function-key line off
}

// f1-f10, vf1-vf5 and their SHIFT and CTRL forms send FFh and a code; the editing keys their
// single codes, as the game's library programs them.
void program_keys(Machine& m) {
    const pc98::FarPtr buf = m.alloc_conventional(386);
    std::array<uint8_t, 386> table{};
    for (int i = 0; i < 10; ++i) {
        table[static_cast<size_t>(16 * i)] = 0xFF;
        table[static_cast<size_t>(16 * i + 1)] = static_cast<uint8_t>(0x41 + i);
        table[static_cast<size_t>(160 + 16 * i)] = 0xFF;
        table[static_cast<size_t>(160 + 16 * i + 1)] = static_cast<uint8_t>(0x50 + i);
    }
    constexpr std::array<uint8_t, 11> kEditing = {0x19, 0x1A, 0x12, 0x7F, 0x1E, 0x1D, 0x1C, 0x1F, 0x0C, 0x01, 0x0B};
    for (size_t i = 0; i < kEditing.size(); ++i) table[320 + 6 * i] = kEditing[i];
    m.write_block(buf, table);
    Regs r;
    r.cx = 0x0D;
    r.ax = 0;
    r.ds = buf.seg;
    r.dx = buf.off;
    m.int86(0xDC, r);
    // Extra keys: vf1-vf5 (32-36), SHIFT+vf (37-41), CTRL+f1-f10 (42-51), CTRL+vf (52-56).
    const auto extra = [&](uint16_t number, uint8_t code) {
        const std::array<uint8_t, 16> e = {0xFF, code};
        m.write_block(buf, e);
        Regs x;
        x.cx = 0x0D;
        x.ax = number;
        x.ds = buf.seg;
        x.dx = buf.off;
        m.int86(0xDC, x);
    };
    for (uint16_t i = 0; i < 5; ++i) {
        extra(static_cast<uint16_t>(32 + i), static_cast<uint8_t>(0x4B + i));
        extra(static_cast<uint16_t>(37 + i), static_cast<uint8_t>(0x5A + i));
        extra(static_cast<uint16_t>(52 + i), static_cast<uint8_t>(0x69 + i));
    }
    for (uint16_t i = 0; i < 10; ++i) extra(static_cast<uint16_t>(42 + i), static_cast<uint8_t>(0x5F + i));
}

int read_key_byte(Machine& m) {
    Regs r;
    r.ax = 0x0600;
    r.dx = 0x00FF;
    m.int86(0x21, r);
    return r.zero ? -1 : r.al();
}

// What the presses since the last call gave, as "input" reports them.
void report_presses(Machine& m) {
    for (int c = read_key_byte(m); c >= 0; c = read_key_byte(m)) {
        char line[16];
        std::snprintf(line, sizeof line, "key %02X", c);
        say(line);
    }
    for (uint16_t fn : {uint16_t{5}, uint16_t{7}}) {
        Regs r;
        r.ax = fn;
        m.int86(0x33, r);
        if (r.bx > 0) say(std::string(fn == 5 ? "click " : "right ") + std::to_string(r.cx) + " " + std::to_string(r.dx));
    }
}

[[noreturn]] void report_input(Machine& m) {
    Regs reset;
    m.int86(0x33, reset);
    for (;;) {
        report_presses(m);
        m.idle();
    }
}

void prompt(Machine& m, uint64_t n) {
    // A blinking mark on the bottom row, and a wait for a key.
    m.console_write("\x1b[>5h\x1b[25;1H\x1b[5m\x81\xA5");
    const uint64_t until = m.retraces() + n;
    while (n == 0 || m.retraces() < until) {
        if (read_key_byte(m) >= 0) return;
        m.idle();
    }
}

bool sound_request(Machine& m, uint8_t ah, const std::string& name) {
    const pc98::FarPtr buf = m.alloc_conventional(name.size() + 1);
    m.write_block(buf, std::span(reinterpret_cast<const uint8_t*>(name.c_str()), name.size() + 1));
    Regs r;
    r.set_ah(ah);
    r.ds = buf.seg;
    r.dx = buf.off;
    m.int86(0x60, r);
    return r.al() == 0;
}

void report_pointer(Machine& m) {
    Regs r;
    r.ax = 3;
    m.int86(0x33, r);
    say("where " + std::to_string(r.cx) + " " + std::to_string(r.dx));
}


void drive_gamepad(Machine& m) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!pad) {
        say(std::string("no virtual joystick: ") + SDL_GetError());
        return;
    }
    Regs reset;
    m.int86(0x33, reset);
    wait_retraces(m, 10);  // the host sees the controller arrive
    Regs place;            // the pointer where the program puts it: the pad moves it from there
    place.ax = 4;
    place.cx = 100;
    place.dx = 200;
    m.int86(0x33, place);
    wait_retraces(m, 1);
    report_pointer(m);
    const auto hold_axis = [&](SDL_GameControllerAxis a, int16_t v, uint64_t n) {
        SDL_JoystickSetVirtualAxis(pad, a, v);
        wait_retraces(m, n);
        SDL_JoystickSetVirtualAxis(pad, a, 0);
        wait_retraces(m, 3);
        report_pointer(m);
    };
    const auto hold_button = [&](SDL_GameControllerButton b, uint64_t n) {
        SDL_JoystickSetVirtualButton(pad, b, 1);
        wait_retraces(m, n);
        SDL_JoystickSetVirtualButton(pad, b, 0);
        wait_retraces(m, 12);
    };
    hold_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767, 28);       // right for half a second
    hold_axis(SDL_CONTROLLER_AXIS_LEFTY, 3000, 28);        // a stick at rest: nothing
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    wait_retraces(m, 28);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
    wait_retraces(m, 3);
    report_pointer(m);
    // Left for a second: the second half goes further than the first.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    wait_retraces(m, 28);
    report_pointer(m);
    wait_retraces(m, 28);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    wait_retraces(m, 3);
    report_pointer(m);
    report_presses(m);
    for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START,
                                       SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                       SDL_CONTROLLER_BUTTON_X}) {
        hold_button(b, 2);
        say(std::string("button ") + SDL_GameControllerGetStringForButton(b));
        report_presses(m);
    }
    // Unplugged and plugged in again.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    wait_retraces(m, 10);
    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    pad = again >= 0 ? SDL_JoystickOpen(again) : nullptr;
    if (pad) {
        wait_retraces(m, 10);
        hold_button(SDL_CONTROLLER_BUTTON_A, 2);
        say("button a again");
        report_presses(m);
        SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(again);
    }
    say("gamepad done");
}

int probe_main(int argc, char** argv) {
    Machine& m = pc98::machine();
    for (int i = 1; i < argc; ++i) {
        const std::string_view step = argv[i];
        const size_t colon = step.find(':');
        const std::string_view verb = step.substr(0, colon);
        const std::string arg = colon == std::string_view::npos ? std::string() : std::string(step.substr(colon + 1));
        const int n = std::atoi(arg.c_str());
        if (verb == "pattern") draw_pattern(m, n);
        else if (verb == "keys") program_keys(m);
        else if (verb == "ready") say("ready");
        else if (verb == "input") report_input(m);
        else if (verb == "prompt") prompt(m, static_cast<uint64_t>(n));
        else if (verb == "beep") {
            m.out(0x37, 0x06);
            wait_retraces(m, static_cast<uint64_t>(n));
            m.out(0x37, 0x07);
        } else if (verb == "play") say(sound_request(m, 0x0A, arg) ? "play accepted" : "play refused");
        else if (verb == "stop") sound_request(m, 0x02, "");
        else if (verb == "wait") wait_retraces(m, static_cast<uint64_t>(n));
        else if (verb == "run") say("child ended " + std::to_string(game::run_command(arg.c_str())));
        else if (verb == "gamepad") drive_gamepad(m);
        else if (verb == "time") {
            Regs r;
            r.set_ah(0x2C);
            m.int86(0x21, r);
            char line[32];
            std::snprintf(line, sizeof line, "time %02u:%02u:%02u.%02u", r.ch(), r.cl(), r.dh(), r.dl());
            say(line);
        } else if (verb == "hang") {
            say("hanging " + std::to_string(getpid()));
            for (;;) pause();
        } else if (verb == "exit") return n;
        else {
            say("unknown step " + std::string(step));
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc98::run(argc, argv, probe_main); }
