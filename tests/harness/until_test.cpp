// `until` in the headless host: it converts the screen to text only when the codes shown have
// changed, so it must still see every way a text can come to be shown.
#include <gtest/gtest.h>

#include <string>

#include "host/headless_host.h"
#include "host/script.h"
#include "machine/machine.h"

namespace {

using pc98::Machine;

struct ScriptedRun {
    pc98::host::HeadlessHost host;
    Machine machine;
    explicit ScriptedRun(const char* script) : host(options(script)), machine({}, host) { pc98::set_current_machine(&machine); }
    ~ScriptedRun() { pc98::set_current_machine(nullptr); }
    static pc98::host::HeadlessOptions options(const char* script) {
        pc98::host::HeadlessOptions o;
        o.script = pc98::host::parse_script(script);
        return o;
    }
    // Lets n retraces pass; true once the script has reached its `move 7 9`.
    bool after(uint64_t n) {
        const uint64_t until = machine.retraces() + n;
        while (machine.retraces() < until) machine.idle();
        return machine.state().mouse.x == 7 && machine.state().mouse.y == 9;
    }
    void put(uint32_t offset, const std::string& ascii) {
        for (size_t i = 0; i < ascii.size(); ++i) {
            machine.text_memory()[offset + 2 * i] = static_cast<uint8_t>(ascii[i]);
            machine.text_memory()[offset + 2 * i + 1] = 0;
        }
    }
};

TEST(Until, SeesATextWrittenAfterALongUnchangedScreen) {
    ScriptedRun r("until HELLO\nmove 7 9\n");
    EXPECT_FALSE(r.after(5000));
    r.put(160 * 12 + 20, "HELLO");
    EXPECT_TRUE(r.after(2));
}

TEST(Until, SeesATextThatADisplayAreaBringsIntoView) {
    ScriptedRun r("until WRAPPED\nmove 7 9\n");
    // Across the end of the code plane: a row that starts 92 bytes before it goes on at 0.
    r.put(0x2000 - 6, "WRA");
    r.put(0, "PPED");
    r.machine.state().crt.area_start[0] = 4000;  // shows offsets 4000-7999 only
    EXPECT_FALSE(r.after(100));
    r.machine.state().crt.area_start[0] = 0x2000 - 92;
    EXPECT_TRUE(r.after(2));
}

TEST(Until, EachLooksAgainAtAnUnchangedScreen) {
    ScriptedRun r("until FIRST\nuntil SECOND\nmove 7 9\n");
    EXPECT_FALSE(r.after(50));
    r.put(0, "FIRST SECOND");
    EXPECT_TRUE(r.after(2));
}

}  // namespace
