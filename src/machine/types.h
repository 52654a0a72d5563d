// Basic types of the emulated PC-9801: far addresses, the register block of a service call,
// and the names of the hardware's fixed places.
#pragma once

#include <array>
#include <cstdint>

namespace pc98 {

// A real-mode segment:offset address. Linear = seg * 16 + off, as the 8086 forms it.
struct FarPtr {
    uint16_t off = 0;
    uint16_t seg = 0;

    constexpr uint32_t linear() const { return (uint32_t{seg} << 4) + off; }
    constexpr bool is_null() const { return seg == 0 && off == 0; }
    constexpr FarPtr operator+(uint16_t n) const { return {static_cast<uint16_t>(off + n), seg}; }
    // The 4-byte value as it stands in the vector table: offset in the low word.
    constexpr uint32_t packed() const { return (uint32_t{seg} << 16) | off; }
    static constexpr FarPtr from_packed(uint32_t v) {
        return {static_cast<uint16_t>(v & 0xFFFF), static_cast<uint16_t>(v >> 16)};
    }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// Registers handed to and returned by a software interrupt or a far call into a service.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
    bool carry = false;
    bool zero = false;

    constexpr uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    constexpr uint8_t al() const { return static_cast<uint8_t>(ax); }
    constexpr uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    constexpr uint8_t bl() const { return static_cast<uint8_t>(bx); }
    constexpr uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    constexpr uint8_t cl() const { return static_cast<uint8_t>(cx); }
    constexpr uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    constexpr uint8_t dl() const { return static_cast<uint8_t>(dx); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
    FarPtr ds_dx() const { return {dx, ds}; }
    FarPtr ds_bx() const { return {bx, ds}; }
    FarPtr es_bx() const { return {bx, es}; }
    FarPtr es_dx() const { return {dx, es}; }
    FarPtr bx_cx() const { return {cx, bx}; }
};

// Screen geometry.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kBytesPerLine = 80;      // one graphics plane line, 8 pixels a byte
inline constexpr int kPlaneBytes = 32000;     // 640 x 400 / 8
inline constexpr int kPlaneWindow = 0x8000;   // each plane is reached through a 32 KB window
inline constexpr int kPlaneCount = 4;
inline constexpr int kPageCount = 2;

// Memory map.
inline constexpr uint32_t kConventionalBytes = 0xA0000;    // 640 KB below the video memory
inline constexpr uint16_t kTextCodeSegment = 0xA000;       // character codes, one word a cell
inline constexpr uint16_t kTextAttrSegment = 0xA200;       // attributes, low byte of each word
inline constexpr uint32_t kTextPlaneBytes = 0x2000;        // 4,096 cells of a word each
inline constexpr uint32_t kTextLinear = 0xA0000;
inline constexpr uint32_t kTextBytes = 2 * kTextPlaneBytes;
// Planes holding colour bits 0, 1, 2 and 3.
inline constexpr std::array<uint16_t, 4> kPlaneSegments = {0xA800, 0xB000, 0xB800, 0xE000};
inline constexpr uint32_t kRomLinear = 0xF0000;
inline constexpr uint32_t kRomBytes = 0x10000;
inline constexpr uint16_t kLioTableSegment = 0xF990;      // LIO entry offsets at F990:0006 + 4i
inline constexpr uint32_t kBiosFlagByte = 0x0500;          // 0000:0500, bit 5 set around font reads

// Vertical retraces of the 400-line display: about 56.42 a second.
inline constexpr uint64_t kRetraceNumerator = 100'000'000'000ULL;  // ns * 100
inline constexpr uint64_t kRetraceDenominator = 5642;              // retraces per 100 s
constexpr uint64_t retrace_time_ns(uint64_t n) { return n * kRetraceNumerator / kRetraceDenominator; }
inline constexpr uint64_t kTimerUnitNs = 10'000'000;  // the timer BIOS counts in 10 ms

}  // namespace pc98
