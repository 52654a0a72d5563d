// Recorded sessions: input handed over at retraces in the window, written as a harness script,
// reaches a headless machine on the same retraces; the script's clock command.
#include "host/recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "host/headless_host.h"
#include "host/input_queue.h"
#include "host/script.h"

namespace pc98::host {
namespace {

// What a program could see of the input at a retrace: the mouse driver's and keyboard's records.
std::string input_state(const MachineState& s) {
    std::string bytes(sizeof s.mouse + sizeof s.keyboard, '\0');
    std::memcpy(bytes.data(), &s.mouse, sizeof s.mouse);
    std::memcpy(bytes.data() + sizeof s.mouse, &s.keyboard, sizeof s.keyboard);
    return bytes;
}

// The window's side without a window: at each retrace, the input of that retrace goes into the
// queue, and the queue hands it over and records it, as the window host does.
class QueueHost : public Host {
public:
    std::map<uint64_t, std::function<void(InputQueue&)>> input;
    Recorder* recorder = nullptr;
    std::vector<std::string> seen;  // the input state at each retrace, before that retrace's input

    void wait_until(Machine&, uint64_t) override {}
    void on_retrace(Machine& m) override {
        seen.push_back(input_state(m.state()));
        if (auto it = input.find(m.retraces()); it != input.end()) it->second(queue_);
        queue_.apply(m, recorder);
    }
    void on_sound(Machine&, SoundEvent, std::string_view, std::string_view) override {}

private:
    InputQueue queue_;
};

void run_retraces(Machine& m, uint64_t n) {
    while (m.retraces() < n) m.idle();
}

TEST(RecordedSession, ReplaysWithEveryInputOnItsRetrace) {
    const std::string path = ::testing::TempDir() + "recorded.script";
    constexpr uint64_t kRetraces = 120;
    QueueHost window;
    using K = Machine::Key;
    window.input = {
        {3, [](InputQueue& q) { q.pointer({10, 20}); q.pointer({11, 21}); }},  // only the latest counts
        {4, [](InputQueue& q) { q.button(0, true, {100, 50}); q.pointer({101, 52}); }},
        {5, [](InputQueue& q) { q.button(0, false, {102, 53}); }},
        {6, [](InputQueue& q) { q.button(1, true, {5, 5}); q.button(1, false, {6, 6}); }},  // a quick click
        {9, [](InputQueue& q) { q.key(K::Return, false, false); q.key(K::F3, true, false); q.key(K::Esc, false, true); }},
        {10, [](InputQueue& q) { q.text("a b"); q.pointer({639, 399}); }},   // the keys of 9 still waiting
        {30, [](InputQueue& q) { q.text("\x82\xA0#\x03"); }},              // あ, '#', CTRL+C
        {31, [](InputQueue& q) { q.key(K::Home, true, false); q.button(0, true, {0, 0}); }},
        {90, [](InputQueue& q) { q.button(0, false, {0, 0}); }},
    };
    {
        auto recorder = Recorder::open(path, "test");
        ASSERT_TRUE(recorder);
        recorder->start(((13 * 60 + 45) * 60 + 7) * 100 + 58);
        window.recorder = recorder.get();
        MachineConfig config;
        Machine m(config, window);
        run_retraces(m, kRetraces);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    HeadlessOptions o;
    o.script = parse_script(text.str());
    ASSERT_FALSE(o.script.error) << o.script.error->line << ": " << o.script.error->message << "\n" << text.str();
    EXPECT_EQ(o.script.start_centis, ((13 * 60 + 45) * 60 + 7) * 100 + 58);
    HeadlessHost replay(std::move(o));
    std::vector<std::string> seen;
    replay.set_retrace_hook([&](Machine& m) { seen.push_back(input_state(m.state())); });
    MachineConfig config;
    Machine m(config, replay);
    run_retraces(m, kRetraces);
    ASSERT_EQ(seen.size(), window.seen.size());
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], window.seen[i]) << "the input differs at retrace " << i + 1 << "; the script:\n"
                                           << text.str();
    EXPECT_NE(window.seen[2], window.seen[40]) << "no input reached the machine";
}

TEST(RecordedSession, EachLineIsInTheFileAsSoonAsItIsWritten) {
    const std::string path = ::testing::TempDir() + "flushed.script";
    auto recorder = Recorder::open(path, "test");
    ASSERT_TRUE(recorder);
    recorder->start(0);
    recorder->press(5, 1, 2, false);
    recorder->sound(7, SoundEvent::PlayAccepted, "song.o");
    std::ifstream in(path);  // while the recorder still has it open
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("clock 00:00:00.00\nwait 4\npress 1 2\n# 7 play song.o accepted\n"), std::string::npos)
        << text.str();
}

TEST(RecordedSession, AFileThatCannotBeWrittenRecordsNothing) {
    EXPECT_FALSE(Recorder::open("/nonexistent-dir/session.script", "test"));
}

struct ClockCase {
    const char* script;
    std::optional<uint32_t> centis;
    bool error;
};

TEST(ScriptClock, TheTimeOfDayToTheHundredthBeforeAnyOtherCommand) {
    const ClockCase kCases[] = {
        {"clock 13:45:07.58\nwait 1\n", ((13 * 60 + 45) * 60 + 7) * 100 + 58, false},
        {"# a comment first\nclock 00:00:00\n", 0, false},
        {"clock 23:59:59.99\n", ((23 * 60 + 59) * 60 + 59) * 100 + 99, false},
        {"wait 1\nclock 12:00:00\n", std::nullopt, true},
        {"clock 12:00:00\nclock 12:00:00\n", std::nullopt, true},
        {"clock 24:00:00\n", std::nullopt, true},
        {"clock 12:60:00\n", std::nullopt, true},
        {"clock 12:00:00.5\n", std::nullopt, true},
        {"clock 1:00:00\n", std::nullopt, true},
        {"clock +1:00:00\n", std::nullopt, true},
        {"clock\n", std::nullopt, true},
        {"wait 1\n", std::nullopt, false},
    };
    for (const ClockCase& c : kCases) {
        const Script s = parse_script(c.script);
        EXPECT_EQ(s.error.has_value(), c.error) << c.script;
        if (!c.error) {
            EXPECT_EQ(s.start_centis, c.centis) << c.script;
        }
    }
}

}  // namespace
}  // namespace pc98::host
