// Sound control: the driver requests, the current music, the sound switch and the selectors.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "machine/cp932.h"
#include "mml/mml.h"
#include "screen/text.h"
#include "shell/state/game_state.h"
#include "sound/music.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

#include "host/headless_host.h"
#include "machine/machine.h"

namespace game {
namespace {

// Records every request the driver handled, with the retrace it came at.
class RecordingHost : public pc98::host::HeadlessHost {
public:
    RecordingHost() : HeadlessHost(pc98::host::HeadlessOptions{}) {}
    // Any event other than Stop and PlayAccepted is logged as "refused ", so a failed play of
    // pelmon.o becomes "refused pelmon.o". The base class still gets the event afterwards.
    void on_sound(pc98::Machine& m, pc98::SoundEvent event, std::string_view name, std::string_view path) override {
        const char* what = event == pc98::SoundEvent::Stop           ? "stop "
                           : event == pc98::SoundEvent::PlayAccepted ? "play "
                                                                     : "refused ";
        log.push_back(what + std::string(name));
        at.push_back(m.retraces());
        HeadlessHost::on_sound(m, event, name, path);
    }
    std::vector<std::string> log;
    // Grows in step with `log`, so at[i] is the retrace of log[i] only until take_log() empties
    // `log`; this vector is never emptied.
    std::vector<uint64_t> at;
};

// Gives each test a fresh game state, a machine with a recording host, and a few playable music
// files. The constructor body writes them by relative name, after the members, scratch_ among
// them, have been built.
class Music : public ::testing::Test {
protected:
    Music() {
        const mml::CompileResult tune = mml::compile("G o5 l8 L c e g e\n", "tune.mml");
        // One looping tune serves under every name, since the tests tell files apart by name
        // alone. pelmon.o is left out on purpose: the refusal test needs it missing.
        for (const char* name : {"or_main.o", "casino2.o", "gun_s.o", "hit.o", "mimi.o"}) {
            std::ofstream out(name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(tune.song->vgm.data()),
                      static_cast<std::streamsize>(tune.song->vgm.size()));
        }
        // Entry 27 of "same.tx" is what a refused file shows.
        std::ofstream tx("same.tx", std::ios::binary);
        // Each entry is 0xFF, its number in decimal, CR LF, its text, CR LF. Only entry 27 has a
        // text of its own, so showing a wrong entry would read "other".
        for (int n = 1; n <= 27; ++n) tx << "\xFF" << n << "\r\n" << (n == 27 ? "refused music" : "other") << "\r\n";
        // Flushes the entries to disk before a test reads them.
        tx.close();

        pc98::set_current_machine(&machine_);
        // Both are globals, so without this reset one test's music and switch would leak into the
        // next.
        gs = GameState{};
        text_state = TextState{};
        // These pointers lead into the fixture's own buffers, so they are good only while the
        // fixture lives.
        gs.text_path = path_.data();
        gs.current_music = placeholder_.data();
        gs.text_file_name = placeholder_.data();
        gs.text_line_size = 80;
        gs.sound_on = 1;
        cursor_off();
    }
    ~Music() override {
        // Runs before the members are destroyed, so the global never points at a dead machine.
        pc98::set_current_machine(nullptr);
    }

    std::string row(int y) { return pc98::testing::memory_row(machine_, y); }
    // Empties the log as it returns it, so each check sees only the requests made since the last
    // call.
    std::vector<std::string> take_log() { return std::exchange(host_.log, {}); }

    pc98::testing::ScratchDir scratch_{"music_test"};
    RecordingHost host_;
    // Declared after host_ because it is built with a reference to it; reordering would hand it a
    // host not yet constructed.
    pc98::Machine machine_{pc98::MachineConfig{}, host_};
    std::vector<char> path_ = std::vector<char>(kTextPathBytes, ' ');
    // 65 spaces and a terminating NUL. As no music has been chosen yet, the first selector's stop
    // request carries this name, which blank_ matches.
    std::array<char, 66> placeholder_ = [] {
        std::array<char, 66> p{};
        p.fill(' ');
        p[65] = '\0';
        return p;
    }();
    const std::string blank_ = std::string(65, ' ');
};

TEST_F(Music, SelectingTheCurrentMusicRestartsIt) {
    music_or_main();
    const uint64_t first = machine_.retraces();
    music_or_main();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"stop " + blank_, "play or_main.o", "stop or_main.o",
                                                    "play or_main.o"}));
    // Entries 2 and 3 are the second call's stop and play. take_log() has already run, but it
    // leaves `at` alone.
    EXPECT_EQ(host_.at[3] - host_.at[2], kMusicPauseTicks) << "the pause comes between stop and play";
    // `first` was read after the first call, so the second call takes exactly one pause and no
    // other retrace.
    EXPECT_EQ(machine_.retraces() - first, kMusicPauseTicks);
    EXPECT_EQ(std::string(gs.current_music), "or_main.o");
    EXPECT_EQ(gs.music_playing, 1);
    EXPECT_TRUE(machine_.music().playing());
}

TEST_F(Music, EffectsPlayAtOnce) {
    const uint64_t start = machine_.retraces();
    music_gun_s();
    EXPECT_EQ(machine_.retraces(), start);
    EXPECT_EQ(take_log().back(), "play gun_s.o");
}

TEST_F(Music, WithTheSoundOffSelectorsRecordTheMusicWithoutPlayingOrPausing) {
    music_or_main();
    toggle_sound();  // playing: stop, then off
    EXPECT_EQ(gs.sound_on, 0);
    EXPECT_EQ(gs.music_playing, 0);
    EXPECT_FALSE(machine_.music().playing());
    take_log();
    const uint64_t start = machine_.retraces();
    music_casino2();  // a selector with a pause
    EXPECT_EQ(machine_.retraces(), start) << "no pause without the play";
    EXPECT_EQ(take_log(), (std::vector<std::string>{"stop or_main.o"})) << "the stop is still sent";
    // The name is recorded even while silent; that is how the switch below knows to play
    // casino2.o.
    EXPECT_EQ(std::string(gs.current_music), "casino2.o");
    stop_music();  // nothing plays: nothing sent
    EXPECT_TRUE(take_log().empty());
    // Switching on plays the scene's music at once.
    toggle_sound();
    EXPECT_EQ(machine_.retraces(), start);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"play casino2.o"}));
    EXPECT_EQ(gs.sound_on, 1);
    EXPECT_EQ(gs.music_playing, 1);
}

TEST_F(Music, TheSwitchAfterADirectStopReplaysAndKeepsTheSoundOn) {
    music_mimi();
    // Clears music_playing but leaves sound_on at 1. The switch then goes by music_playing: with
    // nothing playing it plays, where going by sound_on would have turned the sound off.
    sound_driver_call(gs.current_music, MUSIC_MODE_STOP);  // as the quit and the race do
    EXPECT_EQ(gs.music_playing, 0);
    EXPECT_EQ(gs.sound_on, 1);
    take_log();
    toggle_sound();
    EXPECT_EQ(take_log(), (std::vector<std::string>{"play mimi.o"}));
    EXPECT_EQ(gs.sound_on, 1);
    EXPECT_EQ(gs.music_playing, 1);
}

TEST_F(Music, AfterAnEffectTheSwitchReplaysTheEffect) {
    music_or_main();
    // The effect replaces or_main.o as the current music, so the two switches below stop and
    // replay hit.o, and the scene's tune does not come back.
    music_hit();
    toggle_sound();
    toggle_sound();
    const std::vector<std::string> log = take_log();
    EXPECT_EQ(log[log.size() - 2], "stop hit.o");
    EXPECT_EQ(log.back(), "play hit.o");
}

TEST_F(Music, ARefusedFileShowsItsMessageOnEveryPlay) {
    std::vector<std::string> shown;
    // The message is gone by the time the selector returns, so it has to be caught at a retrace
    // while it is up. Repeated sightings of the same row are stored once.
    host_.set_retrace_hook([&](pc98::Machine&) {
        const std::string r = row(20);
        if (!r.empty() && (shown.empty() || shown.back() != r)) shown.push_back(r);
    });
    machine_.mouse_button(0, true);  // goes on at the first sample of each prompt
    for (int scene = 0; scene < 2; ++scene) {
        music_pelmon();  // no such file here
        EXPECT_EQ(gs.music_playing, 1) << "it records the request";
        EXPECT_EQ(gs.text_entry, kRefusedMusicEntry);
        for (int y = 19; y <= 24; ++y) EXPECT_EQ(row(y), "") << "the page is cleared again";
        // A row that clears between the two prompts separates the two sightings.
        shown.push_back("");
    }
    // The hook holds a reference to the local `shown`, so it must go before the test ends.
    host_.set_retrace_hook(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"  refused music", "", "  refused music", ""}));
    const std::vector<std::string> log = take_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "refused pelmon.o"), 2);
    // The next selector stops the refused file as usual.
    music_gun_s();
    // The refused name became the current music all the same, so the next selector's stop names
    // it.
    EXPECT_EQ(take_log().front(), "stop pelmon.o");
}

TEST_F(Music, DriverResultAndModes) {
    EXPECT_EQ(sound_driver_call("or_main.o", MUSIC_MODE_PLAY), 0);
    EXPECT_EQ(gs.music_playing, 1);
    EXPECT_EQ(sound_driver_call("or_main.o", MUSIC_MODE_STOP), 0);
    EXPECT_EQ(gs.music_playing, 0);
    // Any other non-zero mode is a play request that records a stop.
    EXPECT_EQ(sound_driver_call("or_main.o", 2), 0);
    EXPECT_EQ(gs.music_playing, 0);
    // Here the flag and the player disagree: mode 2 starts the file, yet music_playing stays 0.
    EXPECT_TRUE(machine_.music().playing());
    EXPECT_EQ(take_log(), (std::vector<std::string>{"play or_main.o", "stop or_main.o", "play or_main.o"}));
}

}  // namespace
}  // namespace game
