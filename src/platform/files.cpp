#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace pc98::platform {

std::FILE* open_for_reading(const char* path) {
    // Only a plain file is one on MS-DOS: a directory, a FIFO or a device counts as missing. The
    // open must not wait (a FIFO's waits for a writer for ever, with machine time standing still).
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) ::close(fd);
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
    if (::getcwd(path.data(), path.size()) == nullptr) {
        // The program then says only that it is not in its directory: the cause goes here.
        std::fprintf(stderr, "pc98: cannot tell the working directory: %s\n",
                     errno == ERANGE || errno == ENAMETOOLONG
                         ? ("its path is longer than " + std::to_string(PATH_MAX) + " bytes").c_str()
                         : std::strerror(errno));
        return {};
    }
    return path.data();
}

}  // namespace pc98::platform
