#include "machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/memory.h"

namespace pc98 {

namespace {

Machine* g_current = nullptr;

// Addresses of the machine's own services. Only their identity matters: nothing executes there.
constexpr uint16_t kBiosSegment = 0xFD80;
constexpr FarPtr kIret{0x0000, kBiosSegment};        // a bare IRET: unused vectors, no mouse driver
constexpr FarPtr kCrtBios{0x0010, kBiosSegment};     // INT 18h
constexpr FarPtr kTimerBios{0x0020, kBiosSegment};   // INT 1Ch
constexpr FarPtr kRetraceIrq{0x0030, kBiosSegment};  // INT 0Ah default: acknowledge only
constexpr FarPtr kDos{0x0000, 0x0060};               // INT 21h lives in low memory, as DOS does
constexpr FarPtr kDosFkeys{0x0010, 0x0060};          // INT DCh
constexpr FarPtr kMouseDriver{0x0000, 0x0300};       // INT 33h, a resident driver
constexpr FarPtr kSoundDriver{0x0000, 0x0400};       // INT 60h, a resident driver
// Each program's own routines (handlers it installs) get addresses in a segment of its own, so a
// child on the same machine never mistakes its parent's vectors for its own.
constexpr uint16_t kProgramCodeSegment = 0x0800;
// Each program's buffers handed to services live in conventional memory above the drivers.
constexpr uint32_t kArenaBase = 0x10000;
constexpr uint32_t kArenaBytes = 0x30000;
constexpr uint8_t kMaxDepth = 2;  // the game, and the viewer it starts

MachineState* map_state(int& fd) {
    const platform::SharedMapping mapping = platform::create_shared_mapping("pc98-machine", sizeof(MachineState));
    fd = mapping.fd;
    return std::construct_at(static_cast<MachineState*>(mapping.address));
}

}  // namespace

Machine& machine() {
    if (g_current == nullptr) {
        std::fputs("pc98: no machine is running\n", stderr);
        std::abort();
    }
    return *g_current;
}

void set_current_machine(Machine* m) { g_current = m; }

Machine::Machine(const MachineConfig& config, Host& host) : host_(&host) {
    state_ = map_state(state_fd_);
    owns_state_ = true;
    init_fresh(config);
    code_segment_ = kProgramCodeSegment;
    alloc_next_ = kArenaBase;
    alloc_end_ = kArenaBase + kArenaBytes;
    install_services();
}

Machine::Machine(int state_fd, uint8_t depth, Host& host) : state_fd_(state_fd), host_(&host) {
    // Bounded: a descriptor that is not the parent's state (a file shorter than it) would map,
    // and the first read past its end would be a SIGBUS.
    if (!platform::is_shared_mapping_of(state_fd, sizeof(MachineState)))
        throw std::runtime_error("descriptor " + std::to_string(state_fd) + " is not a parent's machine state");
    void* p = platform::map_shared(state_fd, sizeof(MachineState));
    if (p == nullptr) throw std::runtime_error("cannot map the parent's machine state");
    state_ = static_cast<MachineState*>(p);
    if (state_->magic != kStateMagic || state_->size != sizeof(MachineState))
        throw std::runtime_error("the parent's machine state does not match this program");
    platform::set_inherited(state_fd, false);
    depth = std::clamp<uint8_t>(depth, 1, kMaxDepth);
    depth_ = depth;
    code_segment_ = static_cast<uint16_t>(kProgramCodeSegment + depth * 0x100);
    alloc_next_ = kArenaBase + depth * kArenaBytes;
    alloc_end_ = alloc_next_ + kArenaBytes;
    install_services();
}

Machine::~Machine() {
    if (g_current == this) g_current = nullptr;
    if (owns_state_) std::destroy_at(state_);
    platform::unmap(state_, sizeof(MachineState));
    platform::close_descriptor(state_fd_);
}

void Machine::init_fresh(const MachineConfig& config) {
    MachineState& s = *state_;
    s.dos_version = static_cast<uint16_t>(config.dos_major | (config.dos_minor << 8));
    s.clock.start_centis = config.start_centis;
    s.mouse.installed = config.mouse ? 1 : 0;
    s.mouse.mask_dialect = config.mask_dialect ? 1 : 0;
    // Blank text screen: code 0020h, attribute E1h in every cell.
    for (uint32_t i = 0; i < kTextPlaneBytes; i += 2) {
        s.text[i] = 0x20;
        s.text[i + 1] = 0;
        s.text[kTextPlaneBytes + i] = 0xE1;
        s.text[kTextPlaneBytes + i + 1] = 0;
    }
    s.graphics.palette = kDefaultPalette;
    // MS-DOS's own function-key settings before any program changes them: f1-f10 send ESC and a
    // letter, the editing keys their standard codes.
    auto& t = s.keyboard.fkey_table;
    for (int i = 0; i < 10; ++i) {
        t[16 * i] = 0x1B;
        t[16 * i + 1] = static_cast<uint8_t>(0x53 + i);
        t[160 + 16 * i] = 0x1B;
        t[160 + 16 * i + 1] = static_cast<uint8_t>(0x63 + i);
    }
    constexpr std::array<uint8_t, 11> kEditing = {0x19, 0x1A, 0x12, 0x7F, 0x0B, 0x08, 0x0C, 0x0A, 0x1E, 0x00, 0x1A};
    for (int i = 0; i < 11; ++i) t[320 + 6 * i] = kEditing[i];
}

void Machine::install_services() {
    install_routine_at(kIret, [](Regs&) {});
    install_routine_at(kRetraceIrq, [](Regs&) {});
    install_routine_at(kCrtBios, [this](Regs& r) { crt_bios(r); });
    install_routine_at(kTimerBios, [this](Regs& r) { timer_bios(r); });
    install_routine_at(kDos, [this](Regs& r) { dos(r); });
    install_routine_at(kDosFkeys, [this](Regs& r) { dos_fkeys(r); });
    install_routine_at(kMouseDriver, [this](Regs& r) { mouse_driver(r); });
    install_routine_at(kSoundDriver, [this](Regs& r) { sound_driver(r); });
    install_lio();
    if (!owns_state_) return;  // an attached program finds the vectors as its parent left them
    for (int n = 0; n < 256; ++n) set_vector(static_cast<uint8_t>(n), kIret);
    set_vector(0x0A, kRetraceIrq);
    set_vector(0x18, kCrtBios);
    set_vector(0x1C, kTimerBios);
    set_vector(0x21, kDos);
    set_vector(0xDC, kDosFkeys);
    set_vector(0x60, kSoundDriver);
    // Without a driver, vector 33h holds the same address as 3Fh: that is how programs tell.
    set_vector(0x33, state_->mouse.installed ? kMouseDriver : kIret);
}

// --- Memory ------------------------------------------------------------------------------------

uint8_t* Machine::resolve(uint32_t linear, size_t& contiguous) const {
    linear &= 0xFFFFF;  // the 8086 address space wraps at 1 MB
    MachineState& s = *state_;
    if (linear < kConventionalBytes) {
        contiguous = kConventionalBytes - linear;
        return &s.conventional[linear];
    }
    if (linear >= kTextLinear && linear < kTextLinear + kTextBytes) {
        contiguous = kTextLinear + kTextBytes - linear;
        return &s.text[linear - kTextLinear];
    }
    const auto page = s.graphics.access_page & 1;
    if (linear >= 0xA8000 && linear < 0xC0000) {
        const uint32_t rel = linear - 0xA8000;
        contiguous = kPlaneWindow - rel % kPlaneWindow;
        return &s.planes[page][rel / kPlaneWindow][rel % kPlaneWindow];
    }
    if (linear >= 0xE0000 && linear < 0xE8000) {
        const uint32_t rel = linear - 0xE0000;
        contiguous = kPlaneWindow - rel;
        return &s.planes[page][3][rel];
    }
    if (linear >= kRomLinear) {
        contiguous = 0x100000 - linear;
        return &s.rom[linear - kRomLinear];
    }
    // Unmapped: report how far the hole reaches so block moves can skip it.
    uint32_t next = linear < 0xA8000 ? 0xA8000 : linear < 0xE0000 ? 0xE0000 : kRomLinear;
    contiguous = next - linear;
    return nullptr;
}

uint8_t Machine::read8(uint32_t linear) const {
    size_t n = 0;
    const uint8_t* p = resolve(linear, n);
    return p ? *p : 0xFF;
}

void Machine::write8(uint32_t linear, uint8_t v) {
    size_t n = 0;
    uint8_t* p = resolve(linear, n);
    if (p && (linear & 0xFFFFF) < kRomLinear) *p = v;
}

uint16_t Machine::read16(FarPtr p) const {
    return static_cast<uint16_t>(read8(p) | (read8(p + 1) << 8));
}

void Machine::write16(FarPtr p, uint16_t v) {
    write8(p, static_cast<uint8_t>(v));
    write8(p + 1, static_cast<uint8_t>(v >> 8));
}

uint32_t Machine::read32(FarPtr p) const { return read16(p) | (uint32_t{read16(p + 2)} << 16); }

void Machine::write32(FarPtr p, uint32_t v) {
    write16(p, static_cast<uint16_t>(v));
    write16(p + 2, static_cast<uint16_t>(v >> 16));
}

void Machine::read_block(FarPtr src, std::span<uint8_t> out) const {
    // The offset wraps within the segment, as string instructions do.
    size_t done = 0;
    while (done < out.size()) {
        const uint16_t off = static_cast<uint16_t>(src.off + done);
        const size_t in_seg = 0x10000 - off;
        size_t avail = 0;
        const uint8_t* p = resolve(FarPtr{off, src.seg}.linear(), avail);
        const size_t n = std::min({out.size() - done, in_seg, avail});
        if (p) std::memcpy(out.data() + done, p, n);
        else std::memset(out.data() + done, 0xFF, n);
        done += n;
    }
}

void Machine::write_block(FarPtr dst, std::span<const uint8_t> in) {
    size_t done = 0;
    while (done < in.size()) {
        const uint16_t off = static_cast<uint16_t>(dst.off + done);
        const size_t in_seg = 0x10000 - off;
        size_t avail = 0;
        const uint32_t linear = FarPtr{off, dst.seg}.linear();
        uint8_t* p = resolve(linear, avail);
        const size_t n = std::min({in.size() - done, in_seg, avail});
        if (p && (linear & 0xFFFFF) < kRomLinear) std::memcpy(p, in.data() + done, n);
        done += n;
    }
}

void Machine::copy(FarPtr dst, FarPtr src, size_t n) {
    // Byte-forward semantics matter only when the two ranges overlap; take the fast path otherwise.
    const uint32_t d = dst.linear(), s = src.linear();
    const bool overlap_forward = d > s && d < s + n;
    if (!overlap_forward && n <= 0x10000) {
        std::array<uint8_t, 0x10000> tmp;  // NOLINT: scratch, fully written before use
        read_block(src, std::span(tmp).first(n));
        write_block(dst, std::span<const uint8_t>(tmp).first(n));
        return;
    }
    for (size_t i = 0; i < n; ++i)
        write8(dst + static_cast<uint16_t>(i), read8(src + static_cast<uint16_t>(i)));
}

void Machine::fill8(FarPtr dst, uint8_t v, size_t n) {
    size_t done = 0;
    while (done < n) {
        const uint16_t off = static_cast<uint16_t>(dst.off + done);
        size_t avail = 0;
        const uint32_t linear = FarPtr{off, dst.seg}.linear();
        uint8_t* p = resolve(linear, avail);
        const size_t k = std::min({n - done, size_t{0x10000} - off, avail});
        if (p && (linear & 0xFFFFF) < kRomLinear) std::memset(p, v, k);
        done += k;
    }
}

void Machine::fill16(FarPtr dst, uint16_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) write16(dst + static_cast<uint16_t>(2 * i), v);
}

std::string Machine::read_string(FarPtr p, size_t max) const {
    std::string s;
    for (size_t i = 0; i < max; ++i) {
        const uint8_t c = read8(p + static_cast<uint16_t>(i));
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

FarPtr Machine::alloc_conventional(size_t bytes) {
    const uint32_t start = (alloc_next_ + 15) & ~15u;
    if (start + bytes > alloc_end_) throw std::runtime_error("conventional memory arena exhausted");
    alloc_next_ = static_cast<uint32_t>(start + bytes);
    return {0, static_cast<uint16_t>(start >> 4)};
}

FarPtr Machine::alloc_conventional_once(const void* key, size_t bytes) {
    if (auto it = keyed_buffers_.find(key); it != keyed_buffers_.end()) return it->second;
    const FarPtr at = alloc_conventional(bytes);
    keyed_buffers_.emplace(key, at);
    return at;
}

// --- Ports -------------------------------------------------------------------------------------

uint8_t Machine::in(uint16_t port) {
    MachineState& s = *state_;
    switch (port) {
        case 0x02: return s.clock.pic_mask;
        case 0x60:
            // Text GDC status: FIFO always empty; bit 5 shows the retrace once per frame.
            return static_cast<uint8_t>(0x04 | ((s.clock.retraces & 1) ? 0x20 : 0));
        case 0xA4: return s.graphics.display_page;
        case 0xA6: return s.graphics.access_page;
        default: return 0xFF;
    }
}

void Machine::out(uint16_t port, uint8_t v) {
    MachineState& s = *state_;
    switch (port) {
        case 0x02: s.clock.pic_mask = v; break;
        case 0x37:
            // 8255 port C bit set/reset: bit 3 low sounds the buzzer.
            if ((v & 0x0E) == 0x06) s.clock.buzzer_on = (v & 1) ? 0 : 1;
            break;
        case 0x62:
            s.crt.gdc_command = v;
            s.crt.gdc_param_index = 0;
            if (v == 0x0C) s.crt.text_display_on = 0;
            if (v == 0x0D) s.crt.text_display_on = 1;
            break;
        case 0x60:
            if (s.crt.gdc_command == 0x4B && s.crt.gdc_param_index < 3)
                s.crt.cursor_form[s.crt.gdc_param_index++] = v;
            break;
        case 0x64: s.clock.retrace_armed = 1; break;
        case 0x68: break;  // mode flip-flop: nothing the renderer needs
        case 0x6A:
            if (v == 0x00 || v == 0x01) s.graphics.analog = v;
            break;
        case 0x76: s.crt.smooth_raster = v & 0x1F; break;
        case 0x78: s.crt.scroll_upper = v & 0x1F; break;
        case 0x7A: s.crt.scroll_lower = v & 0x1F; break;
        case 0xA4: s.graphics.display_page = v & 1; break;
        case 0xA6: s.graphics.access_page = v & 1; break;
        case 0xA8: s.graphics.palette_index = v & 0x0F; break;
        case 0xAA: case 0xAC: case 0xAE: {
            // Analog palette: green, red, blue nibbles of the entry chosen through port A8h.
            const int shift = port == 0xAA ? 8 : port == 0xAC ? 4 : 0;
            uint16_t& e = s.graphics.palette[s.graphics.palette_index];
            e = static_cast<uint16_t>((e & ~(0xF << shift)) | ((v & 0xF) << shift));
            break;
        }
        default: break;
    }
}

// --- Interrupts ----------------------------------------------------------------------------------

FarPtr Machine::vector(uint8_t n) const { return FarPtr::from_packed(read32(FarPtr{static_cast<uint16_t>(n * 4), 0})); }

void Machine::set_vector(uint8_t n, FarPtr p) { write32(FarPtr{static_cast<uint16_t>(n * 4), 0}, p.packed()); }

FarPtr Machine::install_routine(Routine r) {
    next_routine_off_ = static_cast<uint16_t>(next_routine_off_ + 4);
    const FarPtr at{next_routine_off_, code_segment_};
    routines_[at.linear()] = std::move(r);
    return at;
}

FarPtr Machine::install_routine_once(const void* key, Routine r) {
    if (auto it = keyed_routines_.find(key); it != keyed_routines_.end()) return it->second;
    const FarPtr at = install_routine(std::move(r));
    keyed_routines_.emplace(key, at);
    return at;
}

void Machine::install_routine_at(FarPtr at, Routine r) { routines_[at.linear()] = std::move(r); }

void Machine::call_far(FarPtr p, Regs& r) {
    auto it = routines_.find(p.linear());
    if (it == routines_.end()) return;  // an address nothing stands for acts as IRET
    // Copy: the routine may replace itself (a handler restoring the vector it was called through).
    Routine f = it->second;
    f(r);
}

void Machine::int86(uint8_t n, Regs& r) {
    // Interrupts come due at the idle point only, as on the virtual clock: what a program sees
    // never depends on how fast the host ran it.
    call_far(vector(n), r);
}

// --- Time ------------------------------------------------------------------------------------------

void Machine::note_poll() {
    // Polling loops are meant to call idle(); one that does not still must not spin the host's core.
    if (++poll_streak_ >= 64) idle();
}

namespace {
using platform::monotonic_ns;
constexpr uint64_t kMaxLagNs = 250'000'000;
}  // namespace

void Machine::set_realtime(bool on) {
    ClockState& c = state_->clock;
    c.realtime = on ? 1 : 0;
    c.speed = std::max<uint8_t>(c.speed, 1);
    c.wall_origin_ns = monotonic_ns();
    c.wall_base_ns = c.now_ns;
}

void Machine::set_speed(unsigned speed) {
    ClockState& c = state_->clock;
    const uint64_t wall = wall_ns();
    c.speed = static_cast<uint8_t>(std::clamp(speed, 1u, 255u));
    c.wall_origin_ns = monotonic_ns();
    c.wall_base_ns = std::max(wall, c.now_ns);
}

uint64_t Machine::wall_ns() const {
    const ClockState& c = state_->clock;
    const int64_t real = monotonic_ns() - c.wall_origin_ns;
    return c.wall_base_ns + (real > 0 ? static_cast<uint64_t>(real) : 0) * c.speed;
}

uint64_t Machine::real_ns_until(uint64_t machine_ns) const {
    const uint64_t wall = wall_ns(), speed = std::max<uint64_t>(state_->clock.speed, 1);
    return machine_ns > wall ? (machine_ns - wall + speed - 1) / speed : 0;
}

void Machine::service() { run_due_events(); }

void Machine::idle() {
    poll_streak_ = 0;
    ClockState& c = state_->clock;
    uint64_t deadline = retrace_time_ns(c.retraces + 1);
    if (c.timer_pending) deadline = std::min(deadline, c.timer_due_ns);
    if (deadline > c.now_ns) {
        // A real clock sleeps until the deadline; a virtual one jumps there. Either way machine
        // time moves to the event itself, never to a moment between events.
        host_->wait_until(*this, deadline);
        if (!c.realtime) {
            c.now_ns = deadline;
        } else if (const uint64_t wall = wall_ns(); wall >= deadline) {
            c.now_ns = deadline;
            // After a long stall (a debugger, a suspended laptop) carry on from where we were.
            if (wall > deadline + kMaxLagNs) {
                c.wall_base_ns = deadline;
                c.wall_origin_ns = monotonic_ns();
            }
        }
    }
    run_due_events();
}

void Machine::run_due_events() {
    ClockState& c = state_->clock;
    for (;;) {
        const uint64_t next_retrace = retrace_time_ns(c.retraces + 1);
        const bool timer_due = c.timer_pending && c.timer_due_ns <= c.now_ns;
        if (timer_due && (c.timer_due_ns <= next_retrace || next_retrace > c.now_ns)) {
            c.timer_pending = 0;
            Regs r;
            call_far(vector(0x07), r);
            continue;
        }
        if (next_retrace > c.now_ns) break;
        on_retrace();
    }
    if (state_->closed && !closing_) {
        closing_ = true;
        if (close_handler_) close_handler_();
        throw ProgramTerminated{1};
    }
}

void Machine::on_retrace() {
    ClockState& c = state_->clock;
    ++c.retraces;
    mouse_on_retrace();
    KeyboardState& k = state_->keyboard;
    if (k.scripted_shift && k.bytes_read >= k.release_shift_at) k.scripted_shift = 0;
    host_->on_retrace(*this);
    if (c.retrace_armed && !(c.pic_mask & 0x04)) {
        c.retrace_armed = 0;
        Regs r;
        call_far(vector(0x0A), r);
    }
}

Machine::TimeOfDay Machine::time_of_day() const {
    const uint64_t centis = (state_->clock.start_centis + state_->clock.now_ns / 10'000'000) % (24ULL * 360000);
    return {static_cast<uint8_t>(centis / 360000), static_cast<uint8_t>(centis / 6000 % 60),
            static_cast<uint8_t>(centis / 100 % 60), static_cast<uint8_t>(centis % 100)};
}

// --- Input from the host -----------------------------------------------------------------------------

void Machine::key_bytes(std::span<const uint8_t> bytes) {
    KeyboardState& k = state_->keyboard;
    for (uint8_t b : bytes) {
        if (k.count >= k.buffer.size()) break;  // a full type-ahead buffer drops keys, as DOS does
        k.buffer[(k.head + k.count) % k.buffer.size()] = b;
        ++k.count;
    }
}

void Machine::set_modifiers(bool shift, bool ctrl) {
    state_->keyboard.shift = static_cast<uint8_t>((shift ? 0x01 : 0) | (ctrl ? 0x10 : 0));
}

void Machine::key_press(Key key, bool shift, bool ctrl, bool scripted) {
    KeyboardState& k = state_->keyboard;
    // A key's bytes: its table entry up to the first NUL, at most `size` of them.
    const auto bytes_of = [](const uint8_t* at, size_t size) {
        std::array<uint8_t, 16> bytes{};
        size_t n = 0;
        while (n < size && at[n] != 0) { bytes[n] = at[n]; ++n; }
        return std::pair{bytes, n};
    };
    const auto entry = [&](size_t off, size_t size) { return bytes_of(&k.fkey_table[off], size); };
    const auto extra = [&](int number) { return bytes_of(k.extra_keys[static_cast<size_t>(number - 32)].data(), 15); };
    std::pair<std::array<uint8_t, 16>, size_t> out{};
    const int ki = static_cast<int>(key);
    const bool extra_keys_on = (state_->dos_version & 0xFF) * 100 + (state_->dos_version >> 8) >= 330;
    switch (key) {
        case Key::Esc: out = {{0x1B}, 1}; break;
        case Key::Return: out = {{0x0D}, 1}; break;
        case Key::Bs: out = {{0x08}, 1}; break;
        case Key::Tab: out = {{0x09}, 1}; break;
        case Key::Space: out = {{0x20}, 1}; break;
        case Key::RollUp: out = entry(320 + 6 * 0, 6); break;
        case Key::RollDown: out = entry(320 + 6 * 1, 6); break;
        case Key::Ins: out = entry(320 + 6 * 2, 6); break;
        case Key::Del: out = entry(320 + 6 * 3, 6); break;
        case Key::Up: out = entry(320 + 6 * 4, 6); break;
        case Key::Left: out = entry(320 + 6 * 5, 6); break;
        case Key::Right: out = entry(320 + 6 * 6, 6); break;
        case Key::Down: out = entry(320 + 6 * 7, 6); break;
        case Key::Home: out = entry(320 + 6 * (shift ? 10 : 8), 6); break;
        case Key::Help: out = entry(320 + 6 * 9, 6); break;
        default:
            if (key >= Key::F1 && key <= Key::F10) {
                const int i = ki - static_cast<int>(Key::F1);
                if (ctrl) { if (extra_keys_on) out = extra(42 + i); }
                else out = entry(static_cast<size_t>((shift ? 160 : 0) + 16 * i), 16);
            } else if (key >= Key::Vf1 && key <= Key::Vf5 && extra_keys_on) {
                const int i = ki - static_cast<int>(Key::Vf1);
                out = extra(ctrl ? 52 + i : shift ? 37 + i : 32 + i);
            }
            break;
    }
    if (ctrl && out.second == 1 && out.first[0] >= 0x40 && out.first[0] < 0x80) out.first[0] &= 0x1F;
    if (scripted && (shift || ctrl)) {
        k.scripted_shift = static_cast<uint8_t>((shift ? 0x01 : 0) | (ctrl ? 0x10 : 0));
        k.release_shift_at = static_cast<uint32_t>(k.bytes_read + k.count + out.second);
    }
    key_bytes(std::span<const uint8_t>(out.first.data(), out.second));
}

void Machine::mouse_move(int x, int y) {
    state_->mouse.x = static_cast<int16_t>(std::clamp(x, 0, kScreenWidth - 1));
    state_->mouse.y = static_cast<int16_t>(std::clamp(y, 0, kScreenHeight - 1));
}

}  // namespace pc98
