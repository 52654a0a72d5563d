#include "platform/files.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace pc98::platform {

std::FILE* open_for_reading(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return nullptr;
    // A directory opens here but not on MS-DOS.
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

std::vector<uint8_t> read_whole_file(const char* path, size_t max_bytes) {
    std::FILE* f = open_for_reading(path);
    if (f == nullptr) return {};
    std::vector<uint8_t> data;
    struct stat st {};
    // Only a plain file has a size to trust; anything else would be read until it ends.
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<unsigned long long>(st.st_size) <= max_bytes) {
        data.resize(static_cast<size_t>(st.st_size));
        if (std::fread(data.data(), 1, data.size(), f) != data.size()) data.clear();
    }
    std::fclose(f);
    return data;
}

bool exists(const char* path) { return ::access(path, F_OK) == 0; }

std::string current_directory() {
    std::array<char, PATH_MAX + 1> path{};
    if (::getcwd(path.data(), path.size()) == nullptr) return {};
    return path.data();
}

}  // namespace pc98::platform
