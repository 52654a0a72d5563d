/*
 * Reads a whole script into a list of commands, checking each line's arguments so that the
 * commands hold values in range. Each line is trimmed, split into a verb and the rest, and the
 * rest is taken apart by helpers that work on views into the source; only texts that are kept get
 * copied. The first error stops the parse and is stored with its line number. The key table serves
 * both directions, for the parser and for the recorder that writes scripts.
 */
#include "host/script.h"

#include <array>
#include <charconv>
#include <utility>

namespace pc98::host {

namespace {

using Key = Machine::Key;

// Lookups take the first match, so the order matters for a key with two names: ENTER stands last,
// and key_name() gives RETURN for it. The array size must be raised with each added entry.
constexpr std::array<std::pair<std::string_view, Key>, 31> kKeys = {{
    {"ESC", Key::Esc}, {"RETURN", Key::Return}, {"BS", Key::Bs}, {"TAB", Key::Tab},
    {"UP", Key::Up}, {"DOWN", Key::Down}, {"LEFT", Key::Left}, {"RIGHT", Key::Right},
    {"INS", Key::Ins}, {"DEL", Key::Del}, {"HOME", Key::Home}, {"HELP", Key::Help},
    {"ROLLUP", Key::RollUp}, {"ROLLDOWN", Key::RollDown}, {"SPACE", Key::Space},
    {"F1", Key::F1}, {"F2", Key::F2}, {"F3", Key::F3}, {"F4", Key::F4}, {"F5", Key::F5},
    {"F6", Key::F6}, {"F7", Key::F7}, {"F8", Key::F8}, {"F9", Key::F9}, {"F10", Key::F10},
    {"VF1", Key::Vf1}, {"VF2", Key::Vf2}, {"VF3", Key::Vf3}, {"VF4", Key::Vf4}, {"VF5", Key::Vf5},
    {"ENTER", Key::Return},
}};

// A '\r' is dropped only at the end, which lets files with CRLF line ends parse the same.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first word; the rest is returned trimmed.
std::pair<std::string_view, std::string_view> word(std::string_view s) {
    s = trim(s);
    const size_t sp = s.find_first_of(" \t");
    if (sp == std::string_view::npos) return {s, {}};
    return {s.substr(0, sp), trim(s.substr(sp))};
}

// The whole of `s` must be a decimal integer: empty text, "12a", "+5" and values too large for an
// int give nothing. A minus sign is accepted, so callers check the range themselves.
std::optional<int> number(std::string_view s) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// The match is exact, including case: "esc" is no key.
std::optional<Machine::Key> key_by_name(std::string_view name) {
    for (const auto& [n, k] : kKeys)
        if (n == name) return k;
    return std::nullopt;
}

std::string_view key_name(Machine::Key key) {
    for (const auto& [n, k] : kKeys)
        if (k == key) return n;
    return {};
}

namespace {
// HH:MM:SS or HH:MM:SS.CC, in hundredths of a second since midnight.
std::optional<uint32_t> time_of_day(std::string_view s) {
    // In the shape a '0' stands for any digit and a ':' or '.' for itself. The length test before
    // the loop keeps the index inside the shape.
    constexpr std::string_view kShape = "00:00:00.00";
    if (s.size() != 8 && s.size() != 11) return std::nullopt;
    for (size_t i = 0; i < s.size(); ++i)
        if (kShape[i] == '0' ? s[i] < '0' || s[i] > '9' : s[i] != kShape[i]) return std::nullopt;
    const auto two = [&](size_t at) { return static_cast<uint32_t>((s[at] - '0') * 10 + (s[at + 1] - '0')); };
    const uint32_t h = two(0), m = two(3), sec = two(6), cc = s.size() == 11 ? two(9) : 0;
    if (h > 23 || m > 59 || sec > 59) return std::nullopt;
    // 01:02:03.04 gives ((1 * 60 + 2) * 60 + 3) * 100 + 4 = 372304. The largest value,
    // 23:59:59.99, is 8639999 and fits easily.
    return ((h * 60 + m) * 60 + sec) * 100 + cc;
}
}  // namespace

// Commands read before an error stay in the result, so a caller must look at `error` before
// running them.
Script parse_script(std::string_view source) {
    Script script;
    int line_no = 0;
    while (!source.empty() && !script.error) {
        ++line_no;
        const size_t nl = source.find('\n');
        // Without a newline `nl` is npos, and substr() then takes all that is left: the last line
        // needs no line end.
        std::string_view line = source.substr(0, nl);
        source = nl == std::string_view::npos ? std::string_view{} : source.substr(nl + 1);
        // A comment starts at '#' only at the start of a line, so texts may contain '#'.
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        auto [verb, rest] = word(line);
        Command c;
        c.line = line_no;
        // Only records the error; the rest of the branch still runs. A second call would replace
        // the first message, and the check before the push keeps the bad command out.
        const auto fail = [&](std::string msg) { script.error = ParseError{line_no, std::move(msg)}; };
        // Stores the coordinates and returns what follows them: "10 20 right" sets x to 10 and y
        // to 20 and gives "right". On error it returns an empty view.
        const auto xy = [&](std::string_view args) {
            auto [xs, r1] = word(args);
            auto [ys, r2] = word(r1);
            const auto x = number(xs), y = number(ys);
            if (!x || !y || *x < 0 || *x >= kScreenWidth || *y < 0 || *y >= kScreenHeight) {
                fail("expected X Y within 0-639 and 0-399");
                return std::string_view{};
            }
            c.x = *x;
            c.y = *y;
            return r2;
        };
        if (verb == "clock") {
            // The clock is a property of the script, not a command, so it leaves the loop without
            // a push. Testing `start_centis` as well catches a second clock line while the command
            // list is still empty.
            if (!script.commands.empty() || script.start_centis) fail("clock comes once, before any other command");
            else if (const auto t = time_of_day(rest)) script.start_centis = *t;
            else fail("clock takes HH:MM:SS or HH:MM:SS.CC");
            continue;
        }
        if (verb == "wait") {
            c.kind = Command::Kind::Wait;
            const auto n = number(rest);
            if (!n || *n < 0) fail("wait takes a count of retraces");
            else c.x = *n;
        } else if (verb == "until") {
            c.kind = Command::Kind::Until;
            c.text = std::string(rest);
            if (c.text.empty()) fail("until needs a text");
        } else if (verb == "move" || verb == "press" || verb == "click") {
            c.kind = verb == "move" ? Command::Kind::Move : verb == "press" ? Command::Kind::Press : Command::Kind::Click;
            const std::string_view tail = xy(rest);
            if (tail == "right") c.right = true;
            else if (!tail.empty() && !script.error) fail("unexpected '" + std::string(tail) + "'");
        } else if (verb == "release") {
            c.kind = Command::Kind::Release;
            if (rest == "right") c.right = true;
            else if (!rest.empty()) fail("release takes nothing or 'right'");
        } else if (verb == "key") {
            c.kind = Command::Kind::Key;
            std::string_view name = rest;
            // The prefixes may come in either order, so the loop runs until neither matches.
            for (;;) {
                if (name.starts_with("SHIFT+")) { c.shift = true; name.remove_prefix(6); }
                else if (name.starts_with("CTRL+")) { c.ctrl = true; name.remove_prefix(5); }
                else break;
            }
            // Named keys go first. A single character after CTRL+ becomes typed text instead,
            // holding its control code: 'C' (0x43) and 'c' (0x63) both give 0x03.
            if (const auto k = key_by_name(name)) c.key = *k;
            else if (name.size() == 1 && c.ctrl) { c.kind = Command::Kind::Type; c.text = std::string(1, static_cast<char>(name[0] & 0x1F)); }
            else fail("unknown key '" + std::string(rest) + "'");
        } else if (verb == "type") {
            c.kind = Command::Kind::Type;
            // The outer blanks are already gone, so a lone space has to be written as "key SPACE".
            // Empty text is accepted here, unlike for `until`.
            c.text = std::string(rest);
        } else if (verb == "shot") {
            c.kind = Command::Kind::Shot;
            c.text = std::string(rest);
            // Refusing slashes and a leading dot keeps the name from pointing to another folder or
            // to "..".
            if (c.text.empty() || c.text.find('/') != std::string::npos || c.text.starts_with("."))
                fail("shot needs a plain file name");
        } else if (verb == "expect") {
            c.kind = Command::Kind::Expect;
            // Only the first word is the row; "3 Hello world" expects "Hello world" on row 3, its
            // inner blanks kept.
            auto [rs, text] = word(rest);
            const auto row = number(rs);
            if (!row || *row < 0 || *row >= kTextRows) fail("expect takes a row 0-24 and a text");
            else { c.x = *row; c.text = std::string(text); }
        } else if (verb == "close") {
            c.kind = Command::Kind::Close;
        } else {
            fail("unknown command '" + std::string(verb) + "'");
        }
        if (!script.error) script.commands.push_back(std::move(c));
    }
    return script;
}

}  // namespace pc98::host
