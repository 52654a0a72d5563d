// The sound driver behind INT 60h: which files it accepts, how it plays them, the sound log.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gme/gme.h>

#include "mml/mml.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "support/vgm.h"

namespace pc98 {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;
using testing::TestMachine;

std::vector<uint8_t> compile(const char* score) {
    const mml::CompileResult r = mml::compile(score, "test.mml");
    if (r.error) ADD_FAILURE() << r.error->to_string();
    return r.song ? r.song->vgm : std::vector<uint8_t>{};
}

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (const int16_t x : s) sum += static_cast<double>(x) * x;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Seconds of stereo output pulled from the player, as an audio callback would.
std::vector<int16_t> pull(MusicPlayer& player, double seconds) {
    std::vector<int16_t> all;
    std::vector<int16_t> chunk(1024);
    const auto want = static_cast<size_t>(seconds * MusicPlayer::kSampleRate * 2);
    while (all.size() < want) {
        player.render(chunk);
        all.insert(all.end(), chunk.begin(), chunk.end());
    }
    return all;
}

// Runs each test in a directory of its own holding the music files, as the game's directory
// does, with a headless machine that writes its sound log there.
class SoundDriverPlayback : public ::testing::Test {
protected:
    SoundDriverPlayback() {
        write_file("tune.o", compile("G o5 l8 L [c e g e]2\n"));
        write_file("effect.o", compile("G o5 c8 e8\n"));
        write_file("notes.o", {'t', 'e', 'x', 't', '\n'});
        write_file("empty.o", {});
        std::vector<uint8_t> broken = compile("G c\n");
        broken.resize(0x30);  // a VGM header cut short
        write_file("broken.o", broken);
        fs::create_directory("folder.o");
    }
    uint8_t request(Machine& m, uint8_t ah, std::string_view file) {
        const FarPtr name = m.alloc_conventional(64);
        std::string z(file);
        m.write_block(name, std::span(reinterpret_cast<const uint8_t*>(z.c_str()), z.size() + 1));
        Regs r;
        r.set_ah(ah);
        r.set_al(1);
        r.ds = name.seg;
        r.dx = name.off;
        m.int86(0x60, r);
        return r.al();
    }
    uint8_t play(Machine& m, std::string_view file) { return request(m, 0x0A, file); }
    void stop(Machine& m, std::string_view file) { request(m, 0x02, file); }

    ScratchDir scratch_{"sound_driver_test"};
};

TEST_F(SoundDriverPlayback, AcceptsMusicAndRefusesEverythingElse) {
    TestMachine t;
    EXPECT_EQ(play(t.machine, "tune.o"), 0);
    EXPECT_EQ(play(t.machine, "effect.o"), 0);
    for (const char* bad : {"missing.o", "notes.o", "empty.o", "broken.o", "folder.o", "", "../tune.o"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(play(t.machine, bad), 0);
    }
}

TEST_F(SoundDriverPlayback, PlaysInTheBackgroundUntilStopped) {
    TestMachine t;
    MusicPlayer& music = t.machine.music();
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(rms(pull(music, 0.2)), 0.0);
    ASSERT_EQ(play(t.machine, "tune.o"), 0);
    EXPECT_TRUE(music.playing());
    // The tune loops: it still sounds long after its one-second pass.
    pull(music, 3.0);
    EXPECT_GT(rms(pull(music, 0.5)), 300.0);
    EXPECT_TRUE(music.playing());
    stop(t.machine, "tune.o");
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(rms(pull(music, 0.1)), 0.0);  // at once: not even a tail
}

// Waits for the player's thread to have the current tune's loop in memory.
::testing::AssertionResult kept_soon(const MusicPlayer& music) {
    for (int i = 0; i < 20000 && !music.loop_kept(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (music.loop_kept()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the loop was not kept after 20 s; " << music.emulated_frames()
                                         << " frames emulated";
}

TEST_F(SoundDriverPlayback, ALoopingTuneIsEmulatedOnceThenReplayedAsTheEmulatorWouldPlayIt) {
    const std::vector<uint8_t> vgm = compile("A @0 o4 l8 c e g > c < g e c4 L [d f a f]2 c2\n");
    write_file("loop.o", vgm);
    // Pulled at once, or after the loop was emulated ahead of the device: then its seam is
    // blended in before the first pass has played, which must not hear it.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "emulated ahead first" : "pulled at once");
        TestMachine t;
        MusicPlayer& music = t.machine.music();
        ASSERT_EQ(play(t.machine, "loop.o"), 0);
        std::vector<int16_t> ours = pull(music, 0.01);
        if (ahead) {
            ASSERT_TRUE(kept_soon(music));
        }
        const std::vector<int16_t> rest = pull(music, 12.0);
        ours.insert(ours.end(), rest.begin(), rest.end());
        ours.resize(2 * 12 * MusicPlayer::kSampleRate);
        const uint64_t after_twelve = music.emulated_frames();
        pull(music, 6.0);
        EXPECT_EQ(music.emulated_frames(), after_twelve) << "the loop plays from memory";
        EXPECT_TRUE(music.playing());

        // The same seconds straight from the emulator: the replayed loop sounds as its next passes do.
        Music_Emu* emu = nullptr;
        ASSERT_EQ(gme_open_data(vgm.data(), static_cast<long>(vgm.size()), &emu, MusicPlayer::kSampleRate), nullptr);
        gme_ignore_silence(emu, 1);
        ASSERT_EQ(gme_start_track(emu, 0), nullptr);
        std::vector<int16_t> reference(ours.size());
        ASSERT_EQ(gme_play(emu, static_cast<int>(reference.size()), reference.data()), nullptr);
        gme_delete(emu);
        // FM operators run freely, so passes match in sound, not sample for sample: compare the
        // loudness of every 50 ms, and the largest step between neighbouring samples (a click
        // where the kept loop joins itself would be the largest).
        const size_t window = MusicPlayer::kSampleRate / 20 * 2;
        for (size_t at = 0; at + window <= ours.size(); at += window) {
            const std::vector<int16_t> a(ours.begin() + static_cast<std::ptrdiff_t>(at),
                                         ours.begin() + static_cast<std::ptrdiff_t>(at + window));
            const std::vector<int16_t> b(reference.begin() + static_cast<std::ptrdiff_t>(at),
                                         reference.begin() + static_cast<std::ptrdiff_t>(at + window));
            EXPECT_NEAR(rms(a), rms(b), 0.15 * rms(b) + 50.0) << "at " << at / 2 << " frames";
        }
        const auto largest_step = [](const std::vector<int16_t>& v) {
            int step = 0;
            for (size_t i = 2; i < v.size(); ++i) step = std::max(step, std::abs(v[i] - v[i - 2]));
            return step;
        };
        EXPECT_LE(largest_step(ours), largest_step(reference) * 5 / 4);
    }
}

TEST_F(SoundDriverPlayback, NothingIsEmulatedAheadUntilADeviceListens) {
    write_file("long.o", compile("A @0 o4 L [c1 e1 g1]4\n"));
    TestMachine t;
    MusicPlayer& music = t.machine.music();
    ASSERT_EQ(play(t.machine, "long.o"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(music.emulated_frames(), 0u) << "headless, no device plays the music";
    EXPECT_FALSE(music.loop_kept());
    pull(music, 0.01);
    ASSERT_TRUE(kept_soon(music)) << "a device asked for 10 ms; the rest of the loop follows by itself";
    EXPECT_GT(music.emulated_frames(), 24u * MusicPlayer::kSampleRate);
}

// The device's thread runs at a raised priority (SDL's is nice -20) and starts the player's: the
// emulation ahead must not inherit it, so that it only takes what the program leaves.
TEST_F(SoundDriverPlayback, TheEmulationAheadRunsBelowTheProgram) {
    write_file("long.o", compile("A @0 o4 L [c1 e1 g1]4\n"));
    TestMachine t;
    MusicPlayer& music = t.machine.music();
    ASSERT_EQ(play(t.machine, "long.o"), 0);
    pull(music, 0.01);
    // The thread names itself once it has set its priority.
    const auto find_ahead = []() -> std::optional<pid_t> {
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            if (name == "music ahead") return static_cast<pid_t>(std::stoi(task.path().filename().string()));
        }
        return std::nullopt;
    };
    std::optional<pid_t> ahead;
    for (int i = 0; i < 2000 && !(ahead = find_ahead()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ahead) << "no thread of the player's";
    EXPECT_EQ(sched_getscheduler(*ahead), SCHED_BATCH);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(*ahead)), 10);
}

// A scene's tune and the menu's take turns: a loop stays kept for when its tune plays again,
// as long as the loops kept since leave room for it.
TEST_F(SoundDriverPlayback, ATunePlayedAgainWhileItsLoopIsKeptPlaysFromMemory) {
    // Forty-second loops (of the PSG alone, quick to emulate): the player keeps one beside the
    // one playing.
    int hz = 220;
    for (const char* name : {"a.o", "b.o", "c.o"}) write_file(name, test::psg_tone_vgm(40.0, true, hz += 110));
    TestMachine t;
    MusicPlayer& music = t.machine.music();
    std::vector<int16_t> first_a;
    struct Step {
        const char* file;
        bool from_memory;
    };
    for (const Step& step : {Step{"a.o", false}, Step{"b.o", false}, Step{"a.o", true}, Step{"b.o", true},
                             Step{"c.o", false}, Step{"a.o", false}, Step{"c.o", true}}) {
        SCOPED_TRACE(step.file);
        ASSERT_EQ(play(t.machine, step.file), 0);
        const std::vector<int16_t> start = pull(music, 2.0);
        EXPECT_EQ(music.emulated_frames() == 0, step.from_memory);
        EXPECT_GT(rms(start), 300.0);
        if (std::string_view(step.file) == "a.o") {
            if (first_a.empty()) first_a = start;
            else EXPECT_EQ(start, first_a) << "replayed from its first sample";
        }
        ASSERT_TRUE(kept_soon(music));
    }
}

TEST_F(SoundDriverPlayback, AnEffectWithoutALoopIsNotKept) {
    TestMachine t;
    ASSERT_EQ(play(t.machine, "effect.o"), 0);
    pull(t.machine.music(), 1.0);
    EXPECT_FALSE(t.machine.music().playing());
}

TEST_F(SoundDriverPlayback, AFileWithoutALoopPlaysOnce) {
    TestMachine t;
    MusicPlayer& music = t.machine.music();
    ASSERT_EQ(play(t.machine, "effect.o"), 0);
    EXPECT_GT(rms(pull(music, 0.25)), 300.0);
    pull(music, 0.5);
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(rms(pull(music, 0.2)), 0.0);
}

TEST_F(SoundDriverPlayback, APlayRequestRestartsAndARefusedOneChangesNothing) {
    TestMachine t;
    MusicPlayer& music = t.machine.music();
    ASSERT_EQ(play(t.machine, "effect.o"), 0);
    pull(music, 1.0);
    EXPECT_FALSE(music.playing());
    ASSERT_EQ(play(t.machine, "effect.o"), 0);  // from its beginning again
    EXPECT_TRUE(music.playing());
    EXPECT_GT(rms(pull(music, 0.25)), 300.0);
    ASSERT_EQ(play(t.machine, "tune.o"), 0);
    EXPECT_NE(play(t.machine, "missing.o"), 0);
    EXPECT_TRUE(music.playing());
}

TEST_F(SoundDriverPlayback, WritesTheSoundLogHeadless) {
    {
        host::HeadlessOptions options;
        options.dump_dir = scratch_.path().string();
        host::HeadlessHost host(options);
        Machine m(MachineConfig{}, host);
        set_current_machine(&m);
        play(m, "tune.o");
        for (int i = 0; i < 10; ++i) m.idle();
        play(m, "missing.o");
        stop(m, "tune.o");
        set_current_machine(nullptr);
    }
    std::ifstream log(scratch_.path() / "sound.log");
    std::string a, b, c;
    std::getline(log, a);
    std::getline(log, b);
    std::getline(log, c);
    EXPECT_EQ(a, "0 play tune.o accepted");
    EXPECT_EQ(b, "10 play missing.o refused");
    EXPECT_EQ(c, "10 stop tune.o");
}

TEST_F(SoundDriverPlayback, RendersAtTheRateTheDeviceAsksFor) {
    TestMachine t;
    MusicPlayer& music = t.machine.music();
    music.set_sample_rate(48000);
    EXPECT_EQ(music.sample_rate(), 48000);
    write_file("a440.o", compile("A o4 a1\n"));
    ASSERT_EQ(play(t.machine, "a440.o"), 0);
    // 440 Hz at 48 kHz: count rising zero crossings of the left channel over one second.
    std::vector<int16_t> s(2 * 48000);
    music.render(s);
    int crossings = 0;
    for (size_t i = 2; i < s.size(); i += 2) crossings += s[i - 2] < 0 && s[i] >= 0;
    EXPECT_NEAR(crossings, 440, 5);
}

// The audio callback runs on a thread of its own while the program plays and stops.
TEST_F(SoundDriverPlayback, RenderingOnAnotherThreadWhilePlayingAndStopping) {
    TestMachine t;
    MusicPlayer& music = t.machine.music();
    std::atomic<bool> done{false};
    std::atomic<long> chunks{0};
    std::thread audio([&] {
        std::vector<int16_t> chunk(512);
        while (!done) {
            music.render(chunk);
            ++chunks;
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // a device asks periodically
        }
    });
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(play(t.machine, i % 2 ? "tune.o" : "effect.o"), 0);
        if (i % 3 == 0) stop(t.machine, "tune.o");
    }
    while (chunks < 50) std::this_thread::yield();
    done = true;
    audio.join();
}

}  // namespace
}  // namespace pc98
