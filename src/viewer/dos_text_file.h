// Reading a file as MS-DOS's C library does in text mode: CR LF arrives as LF, and a Ctrl-Z
// ends the file. The scripts are CR LF text; on this platform the stream is binary, so the
// translation is done here.
#pragma once

#include <cstdio>
#include <span>

namespace game {

class DosTextFile {
public:
    // Opens `name` for reading; is_open() tells whether it worked.
    explicit DosTextFile(const char* name);
    ~DosTextFile();
    DosTextFile(const DosTextFile&) = delete;
    DosTextFile& operator=(const DosTextFile&) = delete;

    bool is_open() const { return file_ != nullptr; }
    void close();
    // The next byte, or EOF.
    int get();
    // The next byte without taking it, or EOF.
    int peek();
    // As fgets: at most out.size() - 1 bytes, up to and including a line feed, then a NUL.
    // False (and `out` untouched) when the file had ended before the first byte.
    bool read_line(std::span<char> out);

private:
    int raw();

    std::FILE* file_ = nullptr;
    int lookahead_ = -2;  // a byte taken from the file behind a lone CR, or -2
    int pushed_ = -2;     // a translated byte put back by peek(), or -2
    bool ended_ = false;  // Ctrl-Z or the file's end was met
};

}  // namespace game
