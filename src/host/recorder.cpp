/*
 * Turns input events into lines that parse_script() reads, while modelling where the replay will
 * be. `next_` holds the retrace at which the replay runs its next command, and at() writes the
 * wait that brings it up to an event before the event's own line. start() must come before the
 * first event, because the parser refuses a clock after another command; the '#' lines from open()
 * may precede it.
 */
#include "host/recorder.h"

#include <cerrno>
#include <cstring>

#include "host/script.h"
#include "machine/cp932.h"

namespace pc98::host {

std::unique_ptr<Recorder> Recorder::open(const std::string& path, std::string_view program) {
    // The "e" makes the file close-on-exec, so a program started from this process does not
    // inherit it.
    std::FILE* f = std::fopen(path.c_str(), "we");
    if (!f) {
        std::fprintf(stderr, "pc98: cannot record the session to %s: %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    auto r = std::unique_ptr<Recorder>(new Recorder(f));
    r->line("# A session of " + std::string(program) + ", recorded in its window. Replay it with");
    r->line("#   pc98run --headless --script FILE --dump DIR -- ./" + std::string(program));
    return r;
}

Recorder::~Recorder() { std::fclose(file_); }

void Recorder::line(const std::string& text) {
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void Recorder::start(uint32_t centis) {
    if (started_) return;
    started_ = true;
    // 4530050 becomes 12:35:00.50; time_of_day() in the script parser turns it back.
    char text[32];
    std::snprintf(text, sizeof text, "clock %02u:%02u:%02u.%02u", centis / 360000 % 24, centis / 6000 % 60,
                  centis / 100 % 60, centis % 100);
    line(text);
}

void Recorder::at(uint64_t retrace) {
    // Input handed over at an earlier retrace than the replay could reach lands at the next it
    // can; the host hands over one key a retrace, so this does not happen.
    if (retrace > next_) {
        // With `next_` at 1, a key at retrace 5 writes "wait 4" and leaves `next_` at 6, so a key
        // at retrace 6 needs no wait.
        line("wait " + std::to_string(retrace - next_));
        next_ = retrace;
    }
}

void Recorder::move(uint64_t retrace, int x, int y) {
    // Nothing is written for an unmoved pointer, not even a wait: the elapsed retraces go into the
    // next event's wait.
    if (x == x_ && y == y_) return;
    at(retrace);
    line("move " + std::to_string(x) + " " + std::to_string(y));
    x_ = x;
    y_ = y;
}

void Recorder::press(uint64_t retrace, int x, int y, bool right) {
    at(retrace);
    line("press " + std::to_string(x) + " " + std::to_string(y) + (right ? " right" : ""));
    x_ = x;
    y_ = y;
}

void Recorder::release(uint64_t retrace, bool right) {
    at(retrace);
    line(right ? "release right" : "release");
}

void Recorder::key(uint64_t retrace, Machine::Key k, bool shift, bool ctrl) {
    at(retrace);
    line(std::string("key ") + (shift ? "SHIFT+" : "") + (ctrl ? "CTRL+" : "") + std::string(key_name(k)));
    ++next_;
}

void Recorder::character(uint64_t retrace, std::string_view sjis) {
    if (sjis.empty()) return;
    at(retrace);
    // Control codes are written as the letter the parser masks back: 0x03 becomes "key CTRL+C",
    // and 'C' & 0x1F is 3 again.
    const auto c = static_cast<uint8_t>(sjis[0]);
    if (sjis.size() == 1 && c == ' ') line("key SPACE");  // a script line loses its blanks
    else if (sjis.size() == 1 && c >= 0x01 && c < 0x20) line(std::string("key CTRL+") + static_cast<char>(c | 0x40));
    else line("type " + cp932_to_utf8(sjis));
    ++next_;
}

void Recorder::shot(uint64_t retrace, std::string_view name) {
    at(retrace);
    line("shot " + std::string(name));
}

void Recorder::close(uint64_t retrace) {
    at(retrace);
    line("close");
}

void Recorder::sound(uint64_t retrace, SoundEvent event, std::string_view name) {
    const char* what = event == SoundEvent::Stop ? "stop" : "play";
    const char* tail = event == SoundEvent::PlayAccepted ? " accepted" : event == SoundEvent::PlayRefused ? " refused" : "";
    // No at() here: a comment takes no retrace in the replay, so the line carries its own retrace
    // number.
    line("# " + std::to_string(retrace) + " " + what + " " + std::string(name) + tail);
}

}  // namespace pc98::host
