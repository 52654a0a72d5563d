// libFuzzer target: any bytes as a harness script. The reader either names a line of the script
// or gives commands whose fields the headless host can use without further checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/script.h"
#include "machine/machine.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pc98::host::Command;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const pc98::host::Script s = pc98::host::parse_script(source);
    std::size_t lines = 1;
    for (char c : source) lines += c == '\n';
    if (s.error) {
        check(s.error->line >= 1 && static_cast<std::size_t>(s.error->line) <= lines);
        check(!s.error->message.empty());
    }
    int last = 0;
    for (const Command& c : s.commands) {
        check(c.line > last && static_cast<std::size_t>(c.line) <= lines);
        last = c.line;
        switch (c.kind) {
            case Command::Kind::Move:
            case Command::Kind::Press:
            case Command::Kind::Click:
                check(c.x >= 0 && c.x < pc98::kScreenWidth && c.y >= 0 && c.y < pc98::kScreenHeight);
                break;
            case Command::Kind::Wait: check(c.x >= 0); break;
            case Command::Kind::Expect: check(c.x >= 0 && c.x < pc98::kTextRows); break;
            case Command::Kind::Until: check(!c.text.empty()); break;
            case Command::Kind::Shot:
                check(!c.text.empty() && c.text.find('/') == std::string::npos && c.text.front() != '.');
                break;
            default: break;
        }
    }
    return 0;
}
