// A directory of a test's own, the working directory while it lives: the game opens its files by
// bare names, as it does in its own directory. The directory goes, with all it holds, at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace pc98::testing {

class ScratchDir {
public:
    // `name` (with the process id, so that test programs run side by side do not meet) under
    // the system's temporary directory.
    explicit ScratchDir(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))),
          old_(std::filesystem::current_path()) {
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;  // a destructor must not throw
        std::filesystem::current_path(old_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_, old_;
};

}  // namespace pc98::testing
