#include "screen/command.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "machine/machine.h"
#include "screen/text.h"

namespace game {

namespace {

constexpr char kBadCommand[] = "Bad command or file name";
constexpr std::string_view kSeparators = " \t,;";
constexpr uint8_t kExec = 0x4B, kTerminate = 0x4C, kChildStatus = 0x4D;

// The EXEC buffers in conventional memory: the program name, the command tail (a length byte,
// the text, CR) and the parameter block (environment segment, far address of the tail, two
// far addresses of file control blocks).
constexpr uint16_t kNameBytes = 128, kTailBytes = 128, kBlockBytes = 14;
constexpr size_t kMaxTail = kTailBytes - 2;

}  // namespace

int run_command(const char* command_line) {
    pc98::Machine& m = pc98::machine();
    const std::string_view line(command_line);
    const size_t start = std::min(line.find_first_not_of(kSeparators), line.size());
    const size_t end = std::min(line.find_first_of(kSeparators, start), line.size());
    const std::string_view name = line.substr(start, std::min<size_t>(end - start, kNameBytes - 1));
    // Bounded: a tail longer than MS-DOS holds is cut to its 126 bytes.
    const std::string_view tail = line.substr(end, kMaxTail);

    const pc98::FarPtr name_at = m.alloc_conventional_once(kBadCommand, kNameBytes + kTailBytes + kBlockBytes);
    const pc98::FarPtr tail_at = name_at + kNameBytes;
    const pc98::FarPtr block_at = tail_at + kTailBytes;
    for (size_t i = 0; i < name.size(); ++i) m.write8(name_at + static_cast<uint16_t>(i), static_cast<uint8_t>(name[i]));
    m.write8(name_at + static_cast<uint16_t>(name.size()), 0);
    m.write8(tail_at, static_cast<uint8_t>(tail.size()));
    for (size_t i = 0; i < tail.size(); ++i)
        m.write8(tail_at + static_cast<uint16_t>(1 + i), static_cast<uint8_t>(tail[i]));
    m.write8(tail_at + static_cast<uint16_t>(1 + tail.size()), '\r');
    m.fill8(block_at, 0, kBlockBytes);
    m.write32(block_at + 2, tail_at.packed());

    pc98::Regs r;
    if (!name.empty()) {
        r.set_ah(kExec);
        r.set_al(0);
        r.ds = name_at.seg;
        r.dx = name_at.off;
        r.es = block_at.seg;
        r.bx = block_at.off;
        m.int86(0x21, r);
    }
    if (name.empty() || r.carry) {
        text_printf_at(0, 24, "%s", kBadCommand);
        return -1;
    }
    r.set_ah(kChildStatus);
    m.int86(0x21, r);
    return r.al();
}

void end_program(uint8_t status) {
    pc98::Regs r;
    r.set_ah(kTerminate);
    r.set_al(status);
    pc98::machine().int86(0x21, r);
    std::abort();  // MS-DOS's terminate never returns
}

}  // namespace game
