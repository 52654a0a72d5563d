/*
 * Turns a binary stream into DOS text one byte at a time: raw() supplies untranslated bytes, get()
 * translates them, and peek() and read_line() build on get(). Two one-byte slots keep a raw byte
 * apart from a translated one.
 */
#include "viewer/dos_text_file.h"

#include "platform/files.h"

namespace game {

namespace {
constexpr int kNoByte = -2;
constexpr int kCtrlZ = 0x1A;
}  // namespace

DosTextFile::DosTextFile(const char* name) : file_(pc98::platform::open_for_reading(name)) {}

DosTextFile::~DosTextFile() { close(); }

void DosTextFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

int DosTextFile::raw() {
    if (lookahead_ != kNoByte) {
        const int c = lookahead_;
        lookahead_ = kNoByte;
        return c;
    }
    return file_ ? std::fgetc(file_) : EOF;
}

int DosTextFile::get() {
    if (pushed_ != kNoByte) {
        const int c = pushed_;
        pushed_ = kNoByte;
        return c;
    }
    if (ended_) return EOF;
    int c = raw();
    if (c == '\r') {
        const int next = raw();
        if (next == '\n') c = '\n';
        else lookahead_ = next;  // a lone CR stays
    }
    if (c == EOF || c == kCtrlZ) {
        ended_ = true;
        return EOF;
    }
    return c;
}

int DosTextFile::peek() {
    const int c = get();
    // EOF needs no slot, as ended_ makes get() repeat it.
    if (c != EOF) pushed_ = c;
    return c;
}

bool DosTextFile::read_line(std::span<char> out) {
    if (out.empty()) return false;
    size_t n = 0;
    // One place is kept for the NUL: with 4 bytes, "abcd" arrives as "abc", then "d".
    while (n + 1 < out.size()) {
        const int c = get();
        if (c == EOF) break;
        out[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (n == 0 && out.size() > 1) return false;  // the file had ended
    out[n] = '\0';
    return true;
}

}  // namespace game
