// The lines of a text source for the build tools: split at LF, a CR before it dropped; a final
// LF ends the last line rather than starting an empty one.
#pragma once

#include <string_view>
#include <vector>

namespace tools {

inline std::vector<std::string_view> source_lines(std::string_view s) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view line = s.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace tools
