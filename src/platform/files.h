// The data files the programs read, as the operating system gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc98::platform {

// Opens the file at `path` for reading, in binary: null when it is missing, cannot be opened,
// or is not a file a program could read as one on MS-DOS (a directory, a FIFO, a device).
std::FILE* open_for_reading(const char* path);

// The whole file at `path`: empty when it cannot be opened for reading, is empty, or holds more
// than `max_bytes`.
std::vector<uint8_t> read_whole_file(const char* path, size_t max_bytes);

// Whether anything of that name exists at `path`.
bool exists(const char* path);

// The process's working directory, empty when it cannot be told (the reason then goes to
// standard error: a path longer than PATH_MAX, a directory removed).
std::string current_directory();

}  // namespace pc98::platform
