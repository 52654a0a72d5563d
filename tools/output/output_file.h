// Writing a tool's output file so that a failure never leaves a damaged or empty file that looks
// like a result: the bytes go to a temporary file beside the output, every write and the close
// are checked, and only then is it renamed over the output. An output that exists and is not a
// regular file (/dev/null, /dev/stdout, a FIFO) is written in place and never renamed over or
// removed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace output {

// Empty on success, otherwise why it failed ("cannot write out.o: File too large"); the output
// is then as it was before.
std::optional<std::string> write_file(const std::string& path, std::span<const std::uint8_t> bytes);

inline std::optional<std::string> write_file(const std::string& path, std::string_view text) {
    return write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The whole of an input file (a pipe will do) into `bytes`. Empty on success, otherwise why
// not ("cannot read score.mml: Is a directory").
std::optional<std::string> read_file(const std::string& path, std::string& bytes);

}  // namespace output
