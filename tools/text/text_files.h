// The game's text files and their UTF-8 sources (the source format is in tools/TEXT.md).
//   ".tx": entries separated by marker lines that start with 0xFF, CP932, CR LF line ends.
//   ".scr": scroll-viewer scripts, CP932 lines with CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace txconv {

struct Message {
    int line = 0;    // from 1
    int column = 0;  // from 1: characters in a UTF-8 source, bytes in a CP932 file
    std::string text;
};

struct Output {
    std::optional<std::string> bytes;  // set on success
    std::optional<Message> error;      // set on failure
    std::vector<Message> warnings;     // things that convert but may not show as meant
};

Output utf8_to_tx(std::string_view source);
Output tx_to_utf8(std::string_view tx);
Output utf8_to_scr(std::string_view source);
Output scr_to_utf8(std::string_view scr);

// "file:line:column: error: text" (or "warning:").
std::string format(std::string_view file, const Message& m, bool error);

}  // namespace txconv
