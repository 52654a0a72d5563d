#include "scenario/text_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "machine/sjis.h"
#include "platform/files.h"
#include "scenario/text_window.h"
#include "screen/text.h"
#include "shell/state/game_state.h"

namespace game {

namespace {

constexpr const char* kNoTextMessage = pc98::sjis<"テキストデータがありません！">;

constexpr int kCtrlZ = 0x1A;

// One chunk of a line as the C library reads a text-mode stream on MS-DOS: CR LF arrives as
// LF, Ctrl-Z ends the file, and at most size - 1 bytes are read, ending after an LF.
// Returns the bytes stored (NUL-terminated), 0 at the end of the file.
size_t read_chunk(std::FILE* f, char* buf, size_t size) {
    size_t n = 0;
    while (n + 1 < size) {
        int c = std::getc(f);
        if (c == EOF || c == kCtrlZ) break;
        if (c == '\r') {
            const int next = std::getc(f);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, f);
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[n] = '\0';
    return n;
}

// Binary: text-mode translation is read_chunk's. A directory is found by the search but does
// not open as a file, as on MS-DOS.
std::FILE* open_as_file(const char* path) { return pc98::platform::open_for_reading(path); }

}  // namespace

int16_t text_colour_attr(int16_t colour) {
    if (colour >= 1 && colour <= 6) return colour;
    if (colour == 8) return 0;
    return 7;
}

bool find_in_current_directory(const char* name, char* out, size_t out_bytes) {
    if (out_bytes == 0) return false;
    out[0] = '\0';
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) return false;
    std::string path = pc98::platform::current_directory();
    if (path.empty()) return false;
    if (path.back() != '/') path += '/';
    path += name;
    if (!pc98::platform::exists(path.c_str())) return false;
    // Bounded: a path longer than the buffer counts as not found rather than overrunning it.
    if (path.size() + 1 > out_bytes) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

void show_text_entry() {
    const int16_t saved_row = gs.text_row;
    gs.text_in_marker = 0;
    if (std::FILE* f = open_text_file()) {
        // Bounded: the chunk size comes from a 16-bit field; the buffer sets the limit.
        const size_t size = std::clamp<size_t>(static_cast<size_t>(std::max<int16_t>(gs.text_line_size, 0)), 1,
                                               gs.text_line.size());
        int16_t counter = 0;
        for (;;) {
            const size_t n = read_chunk(f, gs.text_line.data(), size);
            if (n == 0) break;
            if (std::memchr(gs.text_line.data(), kEntryMarker, n) != nullptr) {
                ++counter;
                gs.text_in_marker = counter == gs.text_entry ? 1 : 0;
            }
            if (counter < gs.text_entry) continue;
            if (counter > gs.text_entry) break;
            show_text_line();
        }
        std::fclose(f);
        gs.text_file = nullptr;
    }
    gs.text_row = saved_row;
}

std::FILE* open_text_file() {
    set_text_attr(7);
    for (int16_t attempt = 0; attempt < kTextOpenAttempts; ++attempt) {
        if (!find_in_current_directory(gs.text_file_name, gs.text_path, kTextPathBytes)) {
            no_text_message();
            return nullptr;
        }
        gs.text_file = open_as_file(gs.text_path);
        if (gs.text_file != nullptr) return gs.text_file;
        // The failed open may have run out of file handles: the reader closes every stream it
        // holds (it holds none at this point) and tries again. stdin, stdout and stderr stay.
    }
    no_text_message();
    return nullptr;
}

void no_text_message() {
    text_printf_at(2, 19, "%s", kNoTextMessage);
    prompt_and_clear();
}

void show_text_line() {
    set_text_attr(text_colour_attr(gs.text_colour));
    if (gs.text_in_marker == 1) {
        gs.text_in_marker = 0;
        return;
    }
    text_put_field_at(gs.text_column, gs.text_row, gs.text_line.data(), kTextFieldWidth);
    ++gs.text_row;
}

}  // namespace game
