// The emulated machine's memory, vectors, interrupts, clock and drivers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/test_machine.h"

namespace pc98 {
namespace {

using testing::TestMachine;

// Regs is taken by value, so the caller's registers keep their inputs and the results exist only
// in the returned copy. A test that calls int86 directly gets its own Regs changed in place.
Regs call(Machine& m, uint8_t n, Regs r) {
    m.int86(n, r);
    return r;
}

TEST(Memory, TextMemoryEndsAfterItsFourThousandCells) {
    TestMachine t;
    Machine& m = t.machine;
    // Offset 1FFFh is tried through both segments: here it is the last byte of the code half, and
    // through the attribute segment it is the last byte of the whole array, text[kTextBytes - 1].
    m.write8(FarPtr{0x1FFF, kTextCodeSegment}, 0x41);
    EXPECT_EQ(m.read8(FarPtr{0x1FFF, kTextCodeSegment}), 0x41);
    // A3FFFh is the last attribute byte; past it (A4000h) is nothing: writes vanish, reads FFh.
    m.write8(FarPtr{0x1FFF, kTextAttrSegment}, 0x55);
    EXPECT_EQ(m.state().text[kTextBytes - 1], 0x55);
    m.write8(FarPtr{0x2000, kTextAttrSegment}, 0x12);
    EXPECT_EQ(m.read8(FarPtr{0x2000, kTextAttrSegment}), 0xFF);
}

TEST(Memory, PortA6SelectsTheGraphicsPageTheProcessorReaches) {
    TestMachine t;
    Machine& m = t.machine;
    // Both pages of all four planes are filled before anything is checked, so a write that strayed
    // into another plane or page would overwrite a value tested below. The high digit names the
    // page (1 or 2) and the low digit the plane: 22h is page 1, plane 2.
    for (size_t plane = 0; plane < 4; ++plane) {
        m.out(0xA6, 0);
        m.write8(FarPtr{10, kPlaneSegments[plane]}, static_cast<uint8_t>(0x10 + plane));
        m.out(0xA6, 1);
        m.write8(FarPtr{10, kPlaneSegments[plane]}, static_cast<uint8_t>(0x20 + plane));
    }
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(m.plane(0, plane)[10], 0x10 + plane);
        EXPECT_EQ(m.plane(1, plane)[10], 0x20 + plane);
    }
    // The fill loop leaves page 1 selected. Going back to page 0 must bring back its byte, 13h for
    // plane 3, where page 1 holds 23h.
    m.out(0xA6, 0);
    EXPECT_EQ(m.read8(FarPtr{10, 0xE000}), 0x13);
}

TEST(Memory, RomIsReadOnlyAndHoldsTheGraphicsRomEntryTable) {
    TestMachine t;
    Machine& m = t.machine;
    const uint16_t first = m.read16(FarPtr{0x0006, kLioTableSegment});
    m.write16(FarPtr{0x0006, kLioTableSegment}, 0x1234);
    EXPECT_EQ(m.read16(FarPtr{0x0006, kLioTableSegment}), first);
    EXPECT_NE(first, 0);
}

TEST(Memory, BlockMovesWrapTheOffsetAndCrossIntoVideoMemory) {
    TestMachine t;
    Machine& m = t.machine;
    const std::array<uint8_t, 4> bytes = {1, 2, 3, 4};
    // Bytes 1 and 2 go to FFFEh and FFFFh, 3 and 4 to offsets 0 and 1.
    m.write_block(FarPtr{0xFFFE, 0x2000}, bytes);  // wraps to offset 0 of the same segment
    EXPECT_EQ(m.read8(FarPtr{0x0000, 0x2000}), 3);
    // The destination comes first. The source wraps as the write did, so text[3] gets the 4 from
    // offset 1 of segment 2000h.
    m.copy(FarPtr{0, kTextCodeSegment}, FarPtr{0xFFFE, 0x2000}, 4);
    EXPECT_EQ(m.state().text[0], 1);
    EXPECT_EQ(m.state().text[3], 4);
    // Of the eight bytes only the first two, at 1FFEh and 1FFFh, land in text memory; the other
    // six must do no harm.
    m.fill8(FarPtr{0x1FFE, kTextAttrSegment}, 0xAA, 8);  // runs off the end of text memory
    EXPECT_EQ(m.state().text[kTextBytes - 1], 0xAA);
}

TEST(Vectors, HoldRealAddressesAndAMissingMouseDriverSharesVector3F) {
    TestMachine with;
    EXPECT_NE(with.machine.vector(0x33), with.machine.vector(0x3F));
    TestMachine without(MachineConfig{.mouse = false});
    EXPECT_EQ(without.machine.vector(0x33), without.machine.vector(0x3F));
    // The vector table is ordinary memory at segment 0 with four bytes per vector, so vector 33h
    // is at 0:00CCh and must agree with what vector() reports.
    EXPECT_EQ(without.machine.read32(FarPtr{0x33 * 4, 0}), without.machine.vector(0x33).packed());
}

TEST(Vectors, AnInstalledRoutineRunsThroughItsVectorAndCanChain) {
    TestMachine t;
    Machine& m = t.machine;
    int calls = 0;
    // The old vector has to be fetched before set_vector replaces it. Read inside the routine,
    // vector 61h would be the routine itself and the chained call would never end.
    const FarPtr old = m.vector(0x61);
    const FarPtr mine = m.install_routine([&](Regs& r) {
        ++calls;
        r.bx = 7;
        m.call_far(old, r);
    });
    m.set_vector(0x61, mine);
    // The 7 is set before the chained call, so it also shows that the old handler works on the
    // same registers and leaves BX alone.
    EXPECT_EQ(call(m, 0x61, {}).bx, 7);
    EXPECT_EQ(calls, 1);
}

TEST(Clock, RetracesComeAboutFiftySixTimesASecond) {
    TestMachine t;
    // 5642 retraces in 100 seconds is 56.42 a second, about 17.72 ms each. One period is not a
    // whole number of nanoseconds, so adding up a rounded period would miss the exact total
    // expected here.
    t.retraces(5642);
    EXPECT_EQ(t.machine.now_ns(), 100'000'000'000ULL);
}

TEST(Clock, RetraceInterruptNeedsBothTheArmingWriteAndTheUnmaskedIrq) {
    TestMachine t;
    Machine& m = t.machine;
    int fired = 0;
    m.set_vector(0x0A, m.install_routine([&](Regs&) { ++fired; }));
    // Arming comes first, while the IRQ is still masked, so the request has to be kept pending
    // rather than dropped.
    m.out(0x64, 0);
    t.retraces(2);
    EXPECT_EQ(fired, 0) << "IRQ 2 is masked at power-on";
    // Clearing bit 2 unmasks IRQ 2, which arrives through vector 0Ah. The mask is read back first
    // so that the other IRQs stay as they were.
    m.out(0x02, static_cast<uint8_t>(m.in(0x02) & ~0x04));
    t.retraces(3);
    EXPECT_EQ(fired, 1) << "the request waited while masked, then came once";
    m.out(0x64, 0);
    t.retraces(3);
    EXPECT_EQ(fired, 2) << "one interrupt per arming";
}

TEST(Clock, TimerBiosRunsTheRoutineOnceAfterTheInterval) {
    TestMachine t;
    Machine& m = t.machine;
    std::vector<uint64_t> at;
    const FarPtr routine = m.install_routine([&](Regs&) { at.push_back(m.now_ns()); });
    Regs r;
    r.set_ah(0x02);
    // The count in CX is in units of 10 ms and the routine's address goes in ES:BX.
    r.cx = 10;  // 100 ms
    r.es = routine.seg;
    r.bx = routine.off;
    m.int86(0x1C, r);
    EXPECT_EQ(m.vector(0x07), routine);
    // 56 retraces are about 993 ms, time for nine calls if the 100 ms timer repeated. The single
    // call falls between retraces 5 and 6 and is stamped with its own time, not that of a retrace.
    t.retraces(56);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], 100'000'000u);
}

TEST(Clock, TimeOfDayStartsWhereTheMachineWasToldAndRuns) {
    // 23:59:59 as hundredths of a second since midnight: 86399 * 100 = 8639900.
    TestMachine t(MachineConfig{.start_centis = ((23 * 60 + 59) * 60 + 59) * 100});
    Regs r;
    r.set_ah(0x2C);
    r = call(t.machine, 0x21, r);
    EXPECT_EQ(r.ch(), 23);
    EXPECT_EQ(r.dh(), 59);
    // 57 retraces take about 1010 ms; 56 would take about 993 ms and stop just short of midnight.
    t.retraces(57);  // a little over a second: past midnight
    r.set_ah(0x2C);
    r = call(t.machine, 0x21, r);
    EXPECT_EQ(r.ch(), 0);
    EXPECT_EQ(r.cl(), 0);
    EXPECT_EQ(r.dh(), 0);
}

TEST(Clock, OnTheRealClockMachineTimeMovesFromEventToEventNeverBetween) {
    // What a program reads must not depend on how fast the host ran it, so that a session in a
    // window replays headless: the clock stands still between the events the wall clock passed.
    TestMachine t;
    Machine& m = t.machine;
    m.set_realtime(true);
    std::vector<uint64_t> at;
    const FarPtr routine = m.install_routine([&](Regs&) { at.push_back(m.now_ns()); });
    Regs r;
    r.set_ah(0x02);
    // 30 ms lies between the first retrace (17.7 ms) and the second (35.4 ms), so the timer's time
    // cannot be mistaken for a retrace's.
    r.cx = 3;  // 30 ms
    r.es = routine.seg;
    r.bx = routine.off;
    m.int86(0x1C, r);
    t.retraces(3);
    EXPECT_EQ(m.now_ns(), retrace_time_ns(3));
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], 30'000'000u) << "the timer at its own moment, not when the host woke";
    Regs tod;
    tod.set_ah(0x2C);
    const Regs before = call(m, 0x21, tod);
    const uint64_t retraces = m.retraces();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // two retraces of wall time, no idle
    const Regs after = call(m, 0x21, tod);
    // DX holds seconds in DH and hundredths in DL, so even a 40 ms step of the clock would show.
    EXPECT_EQ(after.dx, before.dx);
    EXPECT_EQ(m.retraces(), retraces) << "no retrace without the idle point";
    // About two retraces are due by the wall clock, yet one idle() takes just one. The rest are
    // left for later calls, which keeps the order of events independent of the host's speed.
    m.idle();
    EXPECT_EQ(m.retraces(), retraces + 1) << "the idle point takes the next event only, however late";
    EXPECT_EQ(m.now_ns(), retrace_time_ns(retraces + 1));
}

TEST(Dos, VersionIsConfigurable) {
    TestMachine t330;
    Regs r;
    r.set_ah(0x30);
    r = call(t330.machine, 0x21, r);
    EXPECT_EQ(r.al(), 3);
    EXPECT_EQ(r.ah(), 30);
    TestMachine t310(MachineConfig{.dos_minor = 10});
    // AH now holds the minor version from the first call, so the function number must be loaded
    // again.
    r.set_ah(0x30);
    EXPECT_EQ(call(t310.machine, 0x21, r).ah(), 10);
}

TEST(Dos, DirectConsoleInputReportsNoKeyWithTheZeroFlag) {
    TestMachine t;
    Regs r;
    r.set_ah(0x06);
    // FFh in DL asks for a key; another value would be a character to print.
    r.set_dl(0xFF);
    Regs out = call(t.machine, 0x21, r);
    EXPECT_TRUE(out.zero);
    t.machine.key_press(Machine::Key::Return, false, false);
    // The inputs in r are still intact because the first result went to out.
    out = call(t.machine, 0x21, r);
    EXPECT_FALSE(out.zero);
    EXPECT_EQ(out.al(), 0x0D);
}

TEST(Dos, KeysSendWhatTheFunctionKeyTableHolds) {
    TestMachine t;
    Machine& m = t.machine;
    // f3 as MS-DOS sets it up, then as a program reprograms it.
    m.key_press(Machine::Key::F3, false, false);
    EXPECT_EQ(m.state().keyboard.count, 2);
    // Empties the queue of the two codes f3 sent by default, which would otherwise be read ahead
    // of the reprogrammed ones.
    m.state().keyboard.count = 0;
    const FarPtr buf = m.alloc_conventional(16);
    // The zero ends the definition, so the key sends two bytes, and the reads below must return
    // them in this order.
    const std::array<uint8_t, 3> def = {0xFF, 0x43, 0};
    m.write_block(buf, def);
    Regs r;
    r.set_cl(0x0D);
    r.ax = 3;  // f3
    r.ds = buf.seg;
    r.dx = buf.off;
    m.int86(0xDC, r);
    m.key_press(Machine::Key::F3, false, false);
    Regs in;
    in.set_ah(0x07);
    EXPECT_EQ(call(m, 0x21, in).al(), 0xFF);
    in.set_ah(0x07);
    EXPECT_EQ(call(m, 0x21, in).al(), 0x43);
}

TEST(Dos, ScriptedShiftStaysHeldUntilTheKeyWasRead) {
    TestMachine t;
    Machine& m = t.machine;
    m.key_press(Machine::Key::Up, true, false, true);
    // Three retraces with the key unread must not release the shift.
    t.retraces(3);
    Regs s;
    s.set_ah(0x02);
    EXPECT_EQ(call(m, 0x18, s).al() & 1, 1);
    Regs in;
    in.set_ah(0x07);
    call(m, 0x21, in);
    s.set_ah(0x02);
    EXPECT_EQ(call(m, 0x18, s).al() & 1, 1) << "still held in the pass that read the key";
    // The release comes with the retrace after the read, not with the read itself, so a program
    // that takes the key first and then asks for the shift state still sees it held.
    t.retraces(1);
    s.set_ah(0x02);
    EXPECT_EQ(call(m, 0x18, s).al() & 1, 0);
}

// Expected console state after the bytes are written. x and y count from 0 while the
// ESC[row;column form counts from 1, so ESC[3;7H gives y = 2, x = 6. Every case states all the
// fields, so a sequence that changes something it should not also fails.
struct ConsoleCase {
    const char* bytes;
    int x, y;
    uint8_t fkey_hidden, rows, cursor_shown;
};

TEST(Console, EscapeSequences) {
    constexpr ConsoleCase kCases[] = {
        {"\x1b[>1h", 0, 0, 1, 25, 1},
        {"\x1b[>3h", 0, 0, 0, 20, 1},
        {"\x1b[>5h", 0, 0, 0, 25, 0},
        {"\x1b=%*", 10, 5, 0, 25, 1},       // ESC = row+20h column+20h
        {"\x1b[3;7H", 6, 2, 0, 25, 1},
        {"AB\x1b*", 0, 0, 0, 25, 1},
        {"AB\r\n", 0, 1, 0, 25, 1},
    };
    for (const ConsoleCase& c : kCases) {
        // A new machine for each case, so that modes set by one sequence do not carry over into
        // the next.
        TestMachine t;
        t.machine.console_write(c.bytes);
        const ConsoleState& s = t.machine.state().console;
        EXPECT_EQ(s.x, c.x) << c.bytes;
        EXPECT_EQ(s.y, c.y) << c.bytes;
        EXPECT_EQ(s.fkey_line_hidden, c.fkey_hidden) << c.bytes;
        EXPECT_EQ(s.rows, c.rows) << c.bytes;
        EXPECT_EQ(s.cursor_shown, c.cursor_shown) << c.bytes;
    }
}

TEST(Console, WritesCellsInTheTextScreensLayoutWithItsColour) {
    TestMachine t;
    Machine& m = t.machine;
    // "A", then 亜 (Shift-JIS 889Fh, JIS 3021h) in red, then ｱ (half-width katakana B1h).
    m.console_write("A\x1b[31m\x88\x9f\xb1");
    // Cell n has its code at byte 2n and its attribute at the same place one plane further on. The
    // kanji takes cells 1 and 2: the JIS lead byte is stored less 20h (30h becomes 10h), the
    // second byte as it is, and bit 7 of the lead marks the right half.
    const auto& text = m.state().text;
    EXPECT_EQ(text[0], 'A');
    EXPECT_EQ(text[2], 0x30 - 0x20);
    EXPECT_EQ(text[3], 0x21);
    EXPECT_EQ(text[4], (0x30 - 0x20) | 0x80);
    EXPECT_EQ(text[5], 0x21);
    EXPECT_EQ(text[kTextPlaneBytes + 2], 0x41) << "red, shown";
    EXPECT_EQ(text[6], 0xB1);
    // One column for A, two for the kanji and one for the kana; the colour sequence takes none.
    EXPECT_EQ(m.state().console.x, 4);
}

TEST(CrtBios, FontPatternCarriesItsSizeBytes) {
    TestMachine t;
    Machine& m = t.machine;
    // Two size bytes and up to 32 bytes of pattern: 16 lines of two bytes.
    const FarPtr buf = m.alloc_conventional(34);
    Regs r;
    r.set_ah(0x14);
    r.dx = 0x8041;  // 'A'
    r.bx = buf.seg;
    r.cx = buf.off;
    m.int86(0x18, r);
    EXPECT_EQ(m.read8(buf), 1);
    EXPECT_EQ(m.read8(buf + 1), 2);
    r.set_ah(0x14);
    r.dx = 0x3021;
    // BX and CX still point at the buffer from the first call, so the kanji replaces the letter's
    // header and pattern.
    m.int86(0x18, r);
    EXPECT_EQ(m.read8(buf), 2);
    int lit = 0;
    for (uint16_t i = 2; i < 34; ++i) lit += m.read8(buf + i) != 0;
    EXPECT_GT(lit, 10);
}

TEST(CrtBios, DisplayAreasComeFromTheTable) {
    TestMachine t;
    Machine& m = t.machine;
    const FarPtr table = m.alloc_conventional(12);
    // Pairs of start offset and row count. A row is 160 bytes, so 3840 is row 24, and 23 + 1 + 1
    // rows fill the 25-row screen.
    const std::array<uint16_t, 6> words = {0, 23, 1000, 1, 3840, 1};
    for (uint16_t i = 0; i < 6; ++i) m.write16(table + static_cast<uint16_t>(2 * i), words[i]);
    Regs r;
    r.set_ah(0x0F);
    r.bx = table.seg;
    r.cx = table.off;
    // DH is the first area to set and DL the number of areas.
    r.set_dh(0);
    r.set_dl(3);
    m.int86(0x18, r);
    const CrtState& crt = m.state().crt;
    EXPECT_EQ(crt.area_count, 3);
    EXPECT_EQ(crt.area_start[1], 1000);
    EXPECT_EQ(crt.area_lines[0], 23);
}

Regs mouse(Machine& m, uint16_t function) {
    Regs r;
    r.ax = function;
    m.int86(0x33, r);
    return r;
}

TEST(MouseDriver, AShortClickIsReportedDownForEightRetracesAndCountedOnce) {
    TestMachine t;
    Machine& m = t.machine;
    mouse(m, 0);
    m.mouse_move(100, 50);
    m.mouse_button(0, true);
    m.mouse_button(0, false);
    // Moving away after the release makes the press position differ from the current one, so the
    // 100, 50 below can only have been recorded at the press.
    m.mouse_move(300, 200);
    Regs r = mouse(m, 5);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 50);
    // The button was released before any retrace ran, but it must read as down through seven
    // retraces and as up at the eighth, so a program that polls once a frame does not miss the
    // click.
    t.retraces(7);
    r = mouse(m, 5);
    EXPECT_EQ(r.ax, 0xFFFF) << "still held";
    EXPECT_EQ(r.bx, 0) << "counted once";
    EXPECT_EQ(r.cx, 300) << "no press since: the current position";
    t.retraces(1);
    EXPECT_EQ(mouse(m, 5).ax, 0);
    EXPECT_EQ(mouse(m, 3).ax, 0);
}

TEST(MouseDriver, BothDialectsOfTheStateCall) {
    TestMachine nec;
    // Only button 1 is down, so an answer with the buttons exchanged between AX and BX would fail.
    nec.machine.mouse_button(1, true);
    Regs r = mouse(nec.machine, 3);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bx, 0xFFFF);
    TestMachine mask(MachineConfig{.mask_dialect = true});
    mask.machine.mouse_button(1, true);
    mask.machine.mouse_button(0, true);
    r = mouse(mask.machine, 3);
    EXPECT_EQ(r.ax, 3) << "AX is left as it was";
    // One bit per button: button 0 gives 1 and button 1 gives 2, together 3.
    EXPECT_EQ(r.bx, 3);
}

TEST(SoundDriver, RefusesAFileThatIsNotThere) {
    TestMachine t;
    Machine& m = t.machine;
    const FarPtr name = m.alloc_conventional(32);
    const std::string_view file = "no_such_tune.o";
    // The length is one more than the view's so that the literal's terminating zero is copied too:
    // 14 characters and the zero, 15 bytes.
    m.write_block(name, std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size() + 1));
    Regs r;
    r.set_ah(0x0A);
    r.ds = name.seg;
    r.dx = name.off;
    EXPECT_NE(call(m, 0x60, r).al(), 0);
}

}  // namespace
}  // namespace pc98
