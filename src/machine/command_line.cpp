/*
 * Splits a line in one pass, gathering each word in a buffer until an unquoted separator or the
 * line's end.
 */
#include "machine/command_line.h"

namespace pc98 {

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> words;
    std::string cur;
    bool in_word = false, quoted = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so "" yields an empty one.
            in_word = true;
        } else if (!quoted && (ch == ' ' || ch == '\t' || ch == ',' || ch == ';' || ch == '\r' || ch == '\n')) {
            if (in_word) words.push_back(std::move(cur));
            // A moved-from string's contents are unspecified, so it is emptied before reuse.
            cur.clear();
            in_word = false;
        } else {
            cur.push_back(ch);
            in_word = true;
        }
    }
    if (in_word) words.push_back(std::move(cur));
    return words;
}

}  // namespace pc98
