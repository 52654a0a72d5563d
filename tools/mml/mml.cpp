// MML compiler. Three stages:
//   1. lines: directives, instrument definitions and each channel's MML text (with positions);
//   2. per channel, the MML is parsed into a tree and played into events timed in ticks;
//   3. the events become chip register writes timed in samples (through the global tempo
//      map), merged in time order and written as VGM commands.
#include "mml/mml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "source_lines.h"

namespace mml {

// Compiles a text score into a VGM byte stream for a YM2612 and an SN76489. build() drives it:
// read_lines collects definitions and positioned text, then a Parser and a Player for each channel
// produce tick events while sharing one tempo map, which is complete only when the last channel
// has been played. TempoMap then converts ticks to samples, Generator adds register writes channel
// by channel to a WriteList, and write_vgm sorts them into one stream. Errors are thrown by fail()
// with a source position, so the first one ends the compilation, and compile() turns it into a
// Diagnostic.
std::string Diagnostic::to_string() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": error: " + message;
}

namespace {

constexpr int kChannels = 10;       // A-F FM, G-I PSG tone, J noise
constexpr int kFmChannels = 6;
constexpr int kNoiseChannel = 9;
constexpr int kTicksPerQuarter = kTicksPerWhole / 4;
constexpr int kDefaultTempo = 120;
constexpr uint32_t kEnvelopeFrame = kSampleRate / 60;  // one PSG envelope step: 735 samples
constexpr size_t kMaxEvents = 1'000'000;                 // bounds what nested repeats expand to
// Bounds the work of expansion: every command played counts, also those that emit nothing
// (o, l, q, t, a rest), so nested repeats of them end too.
constexpr uint64_t kMaxCommandsPlayed = 4'000'000;
// Bounds what envelopes and vibrato write frame by frame (a minute's tune makes some 50,000).
constexpr size_t kMaxWrites = 4'000'000;
constexpr uint64_t kMaxSamples = uint64_t{kSampleRate} * 60 * 60 * 2;  // two hours

// VGM commands.
constexpr uint8_t kCmdPsg = 0x50;
constexpr uint8_t kCmdFmPort0 = 0x52;
constexpr uint8_t kCmdFmPort1 = 0x53;
constexpr uint8_t kCmdWait = 0x61;
constexpr uint8_t kCmdWait735 = 0x62;
constexpr uint8_t kCmdWait882 = 0x63;
constexpr uint8_t kCmdEnd = 0x66;
constexpr uint8_t kCmdShortWait = 0x70;  // 0x70 + n waits n + 1 samples

// YM2612 registers.
constexpr uint8_t kRegLfo = 0x22;
constexpr uint8_t kRegTimerMode = 0x27;
constexpr uint8_t kRegKey = 0x28;
constexpr uint8_t kRegDacEnable = 0x2B;
constexpr uint8_t kRegDtMul = 0x30;
constexpr uint8_t kRegTl = 0x40;
constexpr uint8_t kRegKsAr = 0x50;
constexpr uint8_t kRegAmDr = 0x60;
constexpr uint8_t kRegSr = 0x70;
constexpr uint8_t kRegSlRr = 0x80;
constexpr uint8_t kRegSsgEg = 0x90;
constexpr uint8_t kRegFnumLow = 0xA0;
constexpr uint8_t kRegBlockFnumHigh = 0xA4;
constexpr uint8_t kRegFbAlg = 0xB0;
constexpr uint8_t kRegPanAmsPms = 0xB4;
// Register offsets of operators 1-4: the chip orders its slots 1, 3, 2, 4.
constexpr std::array<uint8_t, 4> kOperatorOffset = {0, 8, 4, 12};
// The same value that `p3` produces, 3 << 6: both output bits of register B4h set.
constexpr uint8_t kPanBoth = 0xC0;

// Which operators are carriers (their TL sets the loudness), per algorithm; bit i = operator i+1.
constexpr std::array<uint8_t, 8> kCarriers = {0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF};

// Line and column count from 1 for text in the score. Columns count bytes, so a tab or one byte of
// a multibyte character counts as one.
struct Pos {
    int line = 0;
    int column = 0;
};

struct CompileError {
    Pos pos;
    std::string message;
};

// Does not return, so callers can treat the code after it as the valid case.
[[noreturn]] void fail(Pos pos, std::string message) { throw CompileError{pos, std::move(message)}; }

std::string channel_name(int ch) { return std::string(1, static_cast<char>('A' + ch)); }
bool is_fm(int ch) { return ch < kFmChannels; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t'; }

// A decimal number starting at `at`, its digits taken one by one by `take_digit` (which gives
// -1 once no digit follows), that must lie in lo..hi.
template <class TakeDigit>
int ranged_number(Pos at, const char* what, int lo, int hi, TakeDigit take_digit) {
    int digit = take_digit();
    // Covers a missing number, including the end of the text, before anything is read as a value.
    if (digit < 0) fail(at, std::string("expected ") + what);
    // The digits as written, for the message: a value past any range is shown as it is, not
    // as where the count stopped.
    constexpr size_t kShownDigits = 24;
    std::string written;
    size_t digits = 0;
    long value = 0;
    for (; digit >= 0; digit = take_digit()) {
        // The value sticks at 1,000,000,000 once it gets there, so a very long run of digits can't
        // wrap round into the allowed range.
        value = std::min(value * 10 + digit, 1'000'000'000L);
        // Leading zeros are left out of the message: "007" is reported as 7. A number made of
        // zeros leaves `written` empty and is shown as "0" below.
        if (digit == 0 && digits == 0) continue;  // leading zeros
        if (digits++ < kShownDigits) written += static_cast<char>('0' + digit);
    }
    if (written.empty()) written = "0";
    if (value < lo || value > hi) {
        if (digits > kShownDigits) written += "... (" + std::to_string(digits) + " digits)";
        fail(at, std::string(what) + " " + written + " is outside " + std::to_string(lo) + "-" + std::to_string(hi));
    }
    return static_cast<int>(value);
}

// ---------------------------------------------------------------------------------------------
// Instruments

struct FmOperator {
    // The defaults are those of an operator that can't be heard: total level 127 is the strongest
    // attenuation. An instrument from the score overwrites them field by field, apart from AM and
    // SSG, which may be omitted and then stay 0.
    uint8_t ar = 31, dr = 0, sr = 0, rr = 15, sl = 0, tl = 127, ks = 0, ml = 1, dt = 0, am = 0, ssg = 0;
};

struct FmInstrument {
    uint8_t alg = 7, fb = 0, ams = 0, pms = 0;
    std::array<FmOperator, 4> op{};
};

// The instrument a channel has before any @: a plain sine from operator 4 alone.
FmInstrument default_fm_instrument() {
    // Algorithm 7 makes all four operators carriers, and three of them stay at total level 127, so
    // only the fourth sounds.
    FmInstrument inst;
    inst.op[3].tl = 0;
    inst.op[3].rr = 7;
    return inst;
}

// Held and release levels share one list. "15 12 | 10 8 / 4 0" gives six levels with hold_start 2
// and release_start 4: levels 0-3 belong to the held part, of which 2-3 repeat, and 4-5 follow the
// release.
struct PsgEnvelope {
    std::vector<uint8_t> levels;          // 0-15, 15 loudest
    size_t hold_start = 0;                // first level of the part repeated while the key is held
    bool hold_loops = false;              // false: the last held level is kept
    size_t release_start = 0;             // levels from here play after the key is released
    bool has_release = false;             // false: releasing silences at once
    uint32_t speed = 1;                   // frames (1/60 s) per level

    // Level k frames after the key went down.
    uint8_t held_level(uint64_t k) const {
        // k counts level steps of `speed` frames, as envelope_writes advances it. With levels 15
        // 12 10 8 looping from index 2, step 4 gives levels[2 + 0 % 2] = 10 and step 5 gives 8.
        // The held part must not be empty, nor the looping part if there is one;
        // parse_psg_envelope refuses such envelopes.
        const size_t held = release_start;
        if (k < held) return levels[k];
        if (hold_loops) return levels[hold_start + (k - held) % (held - hold_start)];
        return levels[held - 1];
    }
};

// One full level held until the key-off. release_start is 1 because held_level needs at least one
// held level.
PsgEnvelope default_psg_envelope() {
    PsgEnvelope env;
    env.levels = {15};
    env.release_start = 1;
    return env;
}

// ---------------------------------------------------------------------------------------------
// Stage 1: lines

struct SourceChar {
    char c;
    Pos pos;
};

// `#echo TO FROM DELAY DROP [PAN]`: channel TO plays FROM's notes DELAY ticks later, DROP
// volume steps quieter, panned PAN.
struct Echo {
    int to = 0;
    int from = 0;
    int delay = 0;
    int drop = 0;
    int pan = 3;
    Pos pos;
};

// What the first stage hands on. `used` marks channels named on a channel line, even one with no
// MML after the letters, and the echo checks rely on it.
struct Lines {
    std::map<int, FmInstrument> fm;
    std::map<int, PsgEnvelope> psg;
    std::array<std::vector<SourceChar>, kChannels> text;  // each channel's MML, lines joined by a space
    std::array<bool, kChannels> used{};
    int tempo = kDefaultTempo;
    uint8_t lfo = 0;  // register 22h
    std::vector<Echo> echoes;
};

// A cursor over one line, for directives and instrument definitions.
class LineScanner {
public:
    // Keeps a view of the line, not a copy, so the source text has to outlive the scanner.
    LineScanner(std::string_view text, int line) : text_(text), line_(line) {}

    Pos pos() const { return {line_, static_cast<int>(i_) + 1}; }
    // Skips blanks before taking the position, so an error column points at the next word and not
    // at the gap before it.
    Pos next_pos() {
        skip_space();
        return pos();
    }
    void skip_space() {
        while (i_ < text_.size() && is_space(text_[i_])) ++i_;
    }
    bool at_end() {
        skip_space();
        return i_ >= text_.size();
    }
    // Gives '\0' at the end of the line. That can't be confused with text, because read_lines
    // refuses control characters other than the tab first.
    char peek() {
        skip_space();
        return i_ < text_.size() ? text_[i_] : '\0';
    }
    // Has no bounds test of its own; callers move on only after peek() has shown a character.
    void advance() { ++i_; }
    std::string word() {
        skip_space();
        const size_t start = i_;
        while (i_ < text_.size() && !is_space(text_[i_])) ++i_;
        return std::string(text_.substr(start, i_ - start));
    }
    // Stops at the first character that isn't a digit and leaves it unread, so an envelope can be
    // written without blanks, as in "15|10/5".
    int number(const char* what, int lo, int hi) {
        skip_space();
        return ranged_number(pos(), what, lo, hi, [this] {
            return i_ < text_.size() && is_digit(text_[i_]) ? text_[i_++] - '0' : -1;
        });
    }
    void expect_end(const char* after) {
        if (!at_end()) fail(pos(), std::string("unexpected text after ") + after);
    }

private:
    std::string_view text_;
    int line_;
    size_t i_ = 0;
};

// The result is a prefix of the line, so columns counted in it are also columns of the source.
std::string_view strip_comment(std::string_view line) {
    const size_t semi = line.find(';');
    return semi == std::string_view::npos ? line : line.substr(0, semi);
}

bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), is_space);
}

// Reads a number, an optional speed and then levels with at most one '|' and one '/'. The marks
// store the current list length as an index, which is why they can be recorded while the levels
// are still being read.
void parse_psg_envelope(LineScanner& s, Lines& out) {
    const Pos at = s.next_pos();
    const int n = s.number("an envelope number", 0, 255);
    if (out.psg.count(n)) fail(at, "envelope @psg " + std::to_string(n) + " is defined twice");
    PsgEnvelope env;
    bool seen_hold = false;
    // A word starting with 's' here has to be "speed", since levels start with a digit.
    if (s.peek() == 's') {
        const Pos word_at = s.pos();
        if (s.word() != "speed") fail(word_at, "expected 'speed' or a level");
        env.speed = static_cast<uint32_t>(s.number("a speed (frames per level)", 1, 255));
    }
    while (!s.at_end()) {
        const char c = s.peek();
        const Pos mark = s.pos();
        if (c == '|') {
            // The loop mark must come before '/', because the looping part is measured up to
            // release_start.
            if (seen_hold || env.has_release) fail(mark, "'|' must come once, before '/'");
            seen_hold = true;
            env.hold_loops = true;
            env.hold_start = env.levels.size();
            s.advance();
        } else if (c == '/') {
            if (env.has_release) fail(mark, "'/' may come only once");
            env.has_release = true;
            env.release_start = env.levels.size();
            s.advance();
        } else {
            env.levels.push_back(static_cast<uint8_t>(s.number("a level (0-15), '|' or '/'", 0, 15)));
        }
    }
    // Without '/' the whole list is held. With '/' and nothing after it, release_start equals the
    // list's length, and envelope_writes treats that as silence on release.
    if (!env.has_release) env.release_start = env.levels.size();
    if (env.release_start == 0) fail(at, "the envelope needs at least one level before '/'");
    // An empty looping part would make held_level take a remainder by zero.
    if (env.hold_loops && env.hold_start == env.release_start)
        fail(at, "the part after '|' needs at least one level");
    out.psg[n] = std::move(env);
}

// Fields are read in a fixed order, nine required and then AM and SSG. SSG can be given only after
// AM, since position alone tells them apart.
void parse_fm_operator(LineScanner& s, FmOperator& op) {
    op.ar = static_cast<uint8_t>(s.number("AR (attack rate)", 0, 31));
    op.dr = static_cast<uint8_t>(s.number("DR (decay rate)", 0, 31));
    op.sr = static_cast<uint8_t>(s.number("SR (sustain rate)", 0, 31));
    op.rr = static_cast<uint8_t>(s.number("RR (release rate)", 0, 15));
    op.sl = static_cast<uint8_t>(s.number("SL (sustain level)", 0, 15));
    op.tl = static_cast<uint8_t>(s.number("TL (total level)", 0, 127));
    op.ks = static_cast<uint8_t>(s.number("KS (key scale)", 0, 3));
    op.ml = static_cast<uint8_t>(s.number("ML (multiple)", 0, 15));
    op.dt = static_cast<uint8_t>(s.number("DT (detune)", 0, 7));
    if (!s.at_end()) op.am = static_cast<uint8_t>(s.number("AM (LFO amplitude on)", 0, 1));
    if (!s.at_end()) {
        const Pos at = s.pos();
        op.ssg = static_cast<uint8_t>(s.number("SSG (SSG-EG)", 0, 15));
        // Bit 3 of the SSG-EG register switches the feature on, so 1-7 would select a shape
        // without enabling it.
        if (op.ssg != 0 && op.ssg < 8) fail(at, "SSG is 0 (off) or 8-15");
    }
    s.expect_end("the operator row");
}

int channel_letter(LineScanner& s, const char* what) {
    const Pos at = s.next_pos();
    const std::string w = s.word();
    if (w.size() != 1 || w[0] < 'A' || w[0] > 'J') fail(at, std::string("expected ") + what + " (a letter A-J)");
    return w[0] - 'A';
}

// Checks only what the directive itself shows. Whether the source has MML and the target is free
// is tested at the end of read_lines, because channel lines may follow the directive.
Echo parse_echo(LineScanner& s, Pos at) {
    Echo e;
    e.pos = at;
    e.to = channel_letter(s, "the echo's channel");
    e.from = channel_letter(s, "the channel it echoes");
    const bool fm_to = e.to < kFmChannels, fm_from = e.from < kFmChannels;
    if (e.to == e.from) fail(at, "a channel cannot echo itself");
    if (e.to == kNoiseChannel || e.from == kNoiseChannel || fm_to != fm_from)
        fail(at, "an echo copies an FM channel to an FM channel, or a square channel to a square channel");
    e.delay = s.number("a delay in ticks", 1, kTicksPerWhole);
    e.drop = s.number("a drop in volume steps", 0, 15);
    if (!s.at_end()) e.pan = s.number("a pan (1 right, 2 left, 3 both)", 1, 3);
    return e;
}

// The first character that isn't blank decides what a line is, except while an @fm header waits
// for its rows, when a line has to be an operator row.
Lines read_lines(std::string_view source) {
    Lines out;
    const std::vector<std::string_view> lines = tools::source_lines(source);
    // An @fm header waiting for its operator rows.
    int pending_fm = -1;
    Pos pending_at;
    int rows = 0;
    FmInstrument building;

    for (size_t li = 0; li < lines.size(); ++li) {
        const int line_no = static_cast<int>(li) + 1;
        const std::string_view raw = lines[li];
        // Checks the raw line, so control characters inside comments are refused too.
        for (size_t k = 0; k < raw.size(); ++k) {
            const auto b = static_cast<unsigned char>(raw[k]);
            if (b < 0x20 && b != '\t') fail({line_no, static_cast<int>(k) + 1}, "control character in the score");
        }
        const std::string_view line = strip_comment(raw);
        if (blank(line)) continue;
        LineScanner s(line, line_no);
        const char first = s.peek();

        // Blank and comment lines may stand between operator rows, since they were skipped above.
        // A line that doesn't start with a digit ends the wait with an error giving the rows found
        // so far.
        if (pending_fm >= 0) {
            if (!is_digit(first))
                fail(s.pos(), "instrument @fm " + std::to_string(pending_fm) + " needs four operator rows, found " +
                                  std::to_string(rows));
            parse_fm_operator(s, building.op[rows]);
            if (++rows == 4) {
                // The instrument is stored when its fourth row has been read, so the map holds
                // complete instruments only.
                out.fm[pending_fm] = building;
                pending_fm = -1;
            }
            continue;
        }

        if (first == '#') {
            s.advance();
            const Pos at = s.pos();
            const std::string name = s.word();
            if (name == "tempo") {
                out.tempo = s.number("a tempo (quarter notes a minute)", 1, 999);
            } else if (name == "lfo") {
                const int f = s.number("an LFO setting (0 off, 1-8 on)", 0, 8);
                // Register 22h has its enable bit at 3 and the rate in bits 0-2: setting 1 gives
                // 0x08 and setting 8 gives 0x0F.
                out.lfo = static_cast<uint8_t>(f == 0 ? 0 : 0x08 | (f - 1));
            } else if (name == "echo") {
                out.echoes.push_back(parse_echo(s, at));
            } else {
                fail(at, "unknown directive '#" + name + "'");
            }
            s.expect_end("the directive");
        } else if (first == '@') {
            s.advance();
            const Pos at = s.pos();
            const std::string kind = s.word();
            if (kind == "fm") {
                pending_at = s.next_pos();
                pending_fm = s.number("an instrument number", 0, 255);
                if (out.fm.count(pending_fm))
                    fail(pending_at, "instrument @fm " + std::to_string(pending_fm) + " is defined twice");
                // Starts from the defaults again, otherwise optional fields omitted here would
                // keep the values of the instrument before.
                building = FmInstrument{};
                building.alg = static_cast<uint8_t>(s.number("ALG (algorithm)", 0, 7));
                building.fb = static_cast<uint8_t>(s.number("FB (feedback)", 0, 7));
                if (!s.at_end()) building.ams = static_cast<uint8_t>(s.number("AMS", 0, 3));
                if (!s.at_end()) building.pms = static_cast<uint8_t>(s.number("PMS", 0, 7));
                s.expect_end("the instrument header");
                rows = 0;
            } else if (kind == "psg") {
                parse_psg_envelope(s, out);
            } else {
                fail(at, "expected '@fm' or '@psg'");
            }
        } else if (first >= 'A' && first <= 'J') {
            // A channel line: channel letters, then MML.
            std::array<bool, kChannels> on{};
            size_t k = 0;
            while (k < line.size() && is_space(line[k])) ++k;
            while (k < line.size() && !is_space(line[k])) {
                const char c = line[k];
                const Pos at{line_no, static_cast<int>(k) + 1};
                if (c < 'A' || c > 'J') fail(at, "a channel name is a letter A-J");
                if (on[c - 'A']) fail(at, std::string("channel ") + c + " named twice");
                on[c - 'A'] = true;
                ++k;
            }
            for (int ch = 0; ch < kChannels; ++ch) {
                if (!on[ch]) continue;
                // Several letters share one text: "AB cde" appends the same characters to channels
                // A and B, which are later parsed separately under their own channel's rules.
                out.used[ch] = true;
                auto& text = out.text[ch];
                if (!text.empty()) text.push_back({' ', {line_no, 1}});
                for (size_t j = k; j < line.size(); ++j)
                    text.push_back({line[j], {line_no, static_cast<int>(j) + 1}});
            }
        } else {
            fail(s.pos(), "expected channel letters (A-J), a directive (#) or an instrument (@fm, @psg)");
        }
    }
    // The score ended inside an instrument; the error points at its number, since no later line is
    // left to blame.
    if (pending_fm >= 0)
        fail(pending_at, "instrument @fm " + std::to_string(pending_fm) + " needs four operator rows, found " +
                             std::to_string(rows));
    // Run after the whole score is read. A source must have MML and a target must not, so an echo
    // can't feed another echo, and the order in which build() makes them doesn't affect their
    // notes.
    std::array<bool, kChannels> echoing{};
    for (const Echo& e : out.echoes) {
        if (out.used[e.to] || echoing[e.to])
            fail(e.pos, "channel " + channel_name(e.to) + " already plays; an echo needs a channel of its own");
        if (!out.used[e.from]) fail(e.pos, "channel " + channel_name(e.from) + " has no MML to echo");
        echoing[e.to] = true;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Stage 2: a channel's MML, parsed and played into tick-timed events

// A note's vibrato, written frame by frame: it starts `delay` frames (1/60 s) after the
// attack and swings `depth` cents either way once every `period` frames.
struct VibratoSpec {
    int delay = 0;
    int depth = 0;  // 0: none
    int period = 2;
};

// A command as written, with nothing resolved yet. Default lengths, dots and octaves depend on
// what was played before, which can differ between passes of a repeat, so Player works them out.
struct Node {
    enum Kind : uint8_t {
        Note, Rest, Tie, Slur, Octave, OctaveUp, OctaveDown, Length, Tempo, Volume, FineVolume, Gate,
        Instrument, Pan, NoiseMode, LoopPoint, Repeat, Break, Detune, Vibrato
    };
    Kind kind = Note;
    Pos pos;
    int value = 0;        // semitone for a note; the number for a command; count for a repeat
    int ticks = 0;        // explicit length in ticks, 0 for the default
    int dots = 0;
    std::vector<Node> body;  // a repeat's contents
    VibratoSpec vibrato;     // for Vibrato
};

class Parser {
public:
    // Holds a reference to the channel's text, which must outlive the parser. The channel number
    // is used to refuse commands the channel can't carry out.
    Parser(const std::vector<SourceChar>& text, int channel) : text_(text), channel_(channel) {}

    std::vector<Node> parse() {
        std::vector<Node> nodes = parse_sequence(0);
        // parse_sequence returns at the end of the text or at a ']'. At the outermost level no '['
        // is open, so text left over starts with a stray ']'.
        if (i_ < text_.size()) fail(text_[i_].pos, "']' without a '['");
        return nodes;
    }

private:
    const std::vector<SourceChar>& text_;
    int channel_;
    size_t i_ = 0;

    void skip_space() {
        while (i_ < text_.size() && is_space(text_[i_].c)) ++i_;
    }
    // Unlike LineScanner::peek, this doesn't skip blanks, so a number must directly follow its
    // command: in "c 4" the 4 is read as a command of its own and refused.
    char peek() const { return i_ < text_.size() ? text_[i_].c : '\0'; }
    Pos here() const { return i_ < text_.size() ? text_[i_].pos : (text_.empty() ? Pos{1, 1} : text_.back().pos); }

    bool has_number() const { return is_digit(peek()); }
    int number(const char* what, int lo, int hi) {
        return ranged_number(here(), what, lo, hi, [this] { return has_number() ? text_[i_++].c - '0' : -1; });
    }

    // [n | %ticks] then dots.
    void length(Node& node) {
        // ticks stays 0 when no length is written. The dots are only counted here, because "c."
        // lengthens a default that isn't known until the note is played.
        if (peek() == '%') {
            ++i_;
            node.ticks = number("a length in ticks", 1, kTicksPerWhole * 64);
        } else if (has_number()) {
            const Pos at = here();
            const int n = number("a note length", 1, kTicksPerWhole);
            // Only whole divisors are accepted, so the division below is exact; other lengths have
            // to be given in ticks.
            if (kTicksPerWhole % n != 0)
                fail(at, "note length " + std::to_string(n) + " does not divide a whole note (" +
                             std::to_string(kTicksPerWhole) + " ticks); use %ticks");
            node.ticks = kTicksPerWhole / n;
        }
        while (peek() == '.') {
            ++i_;
            ++node.dots;
        }
    }

    // Leaves the closing ']' unread. The caller must consume it, and by looking for it also
    // notices a repeat that was not closed.
    std::vector<Node> parse_sequence(int depth) {
        std::vector<Node> nodes;
        for (;;) {
            skip_space();
            if (i_ >= text_.size()) return nodes;
            const char c = peek();
            const Pos at = here();
            if (c == ']') return nodes;
            ++i_;
            Node node;
            node.pos = at;
            switch (c) {
                case 'c': case 'd': case 'e': case 'f': case 'g': case 'a': case 'b': {
                    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
                    // The table is in letter order: 'c' is index 2 and gives 0, 'a' is index 0 and
                    // gives 9. Accidentals add up without wrapping, so "c-" is -1, the b of the
                    // octave below.
                    node.value = kSemitone[c - 'a'];
                    while (peek() == '+' || peek() == '#' || peek() == '-') {
                        node.value += peek() == '-' ? -1 : 1;
                        ++i_;
                    }
                    length(node);
                    break;
                }
                case 'r': node.kind = Node::Rest; length(node); break;
                case '^': node.kind = Node::Tie; length(node); break;
                case '&': node.kind = Node::Slur; break;
                case 'o': node.kind = Node::Octave; node.value = number("an octave", 0, 8); break;
                case '>': node.kind = Node::OctaveUp; break;
                case '<': node.kind = Node::OctaveDown; break;
                case 'l':
                    node.kind = Node::Length;
                    length(node);
                    // "l." is refused too: a dot needs a written length here, not the old default.
                    if (node.ticks == 0) fail(at, "expected a length after 'l'");
                    break;
                case 't': node.kind = Node::Tempo; node.value = number("a tempo", 1, 999); break;
                case 'v': node.kind = Node::Volume; node.value = number("a volume", 0, 15); break;
                case 'V':
                    if (!is_fm(channel_)) fail(at, "'V' (fine volume) is for FM channels A-F; use 'v'");
                    node.kind = Node::FineVolume;
                    node.value = number("a fine volume", 0, 127);
                    break;
                case 'q': node.kind = Node::Gate; node.value = number("a gate time", 1, 8); break;
                case '@': node.kind = Node::Instrument; node.value = number("an instrument number", 0, 255); break;
                case 'p':
                    if (!is_fm(channel_)) fail(at, "'p' (pan) is for FM channels A-F");
                    node.kind = Node::Pan;
                    node.value = number("a pan (1 right, 2 left, 3 both)", 1, 3);
                    break;
                case 'w':
                    if (channel_ != kNoiseChannel) fail(at, "'w' (noise mode) is for the noise channel J");
                    node.kind = Node::NoiseMode;
                    node.value = number("a noise mode", 0, 7);
                    break;
                case 'D': {
                    node.kind = Node::Detune;
                    bool down = false;
                    if (peek() == '+' || peek() == '-') {
                        down = peek() == '-';
                        ++i_;
                    }
                    // The sign is read separately because number() accepts digits only: "D-10"
                    // becomes -10, and both "D10" and "D+10" become 10.
                    node.value = number("a detune in cents", 0, 100) * (down ? -1 : 1);
                    break;
                }
                case 'M': {
                    if (channel_ == kNoiseChannel) fail(at, "'M' (vibrato) is for the FM and square channels");
                    node.kind = Node::Vibrato;
                    node.vibrato.delay = number("a vibrato delay in frames", 0, 255);
                    // "M0" alone leaves depth at 0, which switches vibrato off. "M0,20,6" starts
                    // without delay, 20 cents deep, with a period of 6 frames.
                    if (peek() != ',') {
                        if (node.vibrato.delay != 0) fail(here(), "expected ',' and the vibrato's depth (M0 turns it off)");
                        break;
                    }
                    ++i_;
                    node.vibrato.depth = number("a vibrato depth in cents", 0, 100);
                    if (peek() != ',') fail(here(), "expected ',' and the vibrato's period");
                    ++i_;
                    node.vibrato.period = number("a vibrato period in frames", 2, 255);
                    break;
                }
                case 'L': node.kind = Node::LoopPoint; break;
                // Skips the push at the end of the loop, so a bar line leaves no node and doesn't
                // count as a command played.
                case '|': continue;  // bar line, for the reader only
                case ':':
                    if (depth == 0) fail(at, "':' outside a repeat");
                    node.kind = Node::Break;
                    break;
                case '[': {
                    // Also bounds the recursion of this method, and with it that of
                    // Player::run_one.
                    if (depth >= 8) fail(at, "repeats nested more than 8 deep");
                    node.kind = Node::Repeat;
                    node.body = parse_sequence(depth + 1);
                    if (peek() != ']') fail(at, "'[' without a ']'");
                    ++i_;
                    // The count must directly follow the ']'; without one the body plays twice.
                    node.value = has_number() ? number("a repeat count", 1, 255) : 2;
                    // Looks at this body only. A nested repeat keeps its own ':' in its own body,
                    // where it was checked before.
                    const auto breaks = std::count_if(node.body.begin(), node.body.end(),
                                                      [](const Node& n) { return n.kind == Node::Break; });
                    if (breaks > 1) fail(at, "a repeat may have only one ':'");
                    break;
                }
                default: {
                    const auto b = static_cast<unsigned char>(c);
                    char shown[8];
                    // Bytes that aren't printable ASCII, such as the first byte of a multibyte
                    // character, are shown in hex so that the message stays readable.
                    if (b >= 0x21 && b < 0x7F)
                        std::snprintf(shown, sizeof shown, "'%c'", b);
                    else
                        std::snprintf(shown, sizeof shown, "0x%02X", b);
                    fail(at, std::string("unknown command ") + shown);
                }
            }
            nodes.push_back(std::move(node));
        }
    }
};

enum class EventKind : uint8_t { KeyOff, LoopPoint, SetInstrument, SetVolume, SetPan, SetNoise, KeyOn };

// Order of events at one instant: key-offs first, so a channel is released before it is
// changed; key-ons last, so a note sounds with the settings given at its start.
int priority(EventKind k) {
    switch (k) {
        case EventKind::KeyOff: return 0;
        case EventKind::LoopPoint: return 2;
        case EventKind::KeyOn: return 4;
        default: return 3;
    }
}

struct Event {
    int64_t tick = 0;
    EventKind kind = EventKind::KeyOn;
    int value = 0;        // MIDI-style note number, instrument, volume attenuation, pan bits, noise mode
    bool legato = false;  // key-on: change the pitch without a new attack
    Pos pos;
    int cents = 0;        // key-on: the channel's detune
    VibratoSpec vibrato{};  // key-on: the channel's vibrato
};

// Remembers the channel that set the tempo, so a clash at the same tick can name it.
struct TempoChange {
    int bpm;
    int channel;
    Pos pos;
};

struct ChannelPlay {
    std::vector<Event> events;
    int64_t end_tick = 0;
    std::optional<int64_t> loop_tick;
    Pos loop_pos;
};

// Plays one channel's tree, carrying octave, default length, gate, detune and vibrato from command
// to command. Use one object per channel and call play() once, because it moves the result out.
// The tempo map belongs to the caller and is shared by the channels.
class Player {
public:
    Player(int channel, std::map<int64_t, TempoChange>& tempo) : channel_(channel), tempo_(tempo) {}

    ChannelPlay play(const std::vector<Node>& nodes) {
        run(nodes, 0);
        // The last note still has no key-off, since a key-off is written when the next note or
        // rest shows whether the note is slurred.
        finish_pending(false);
        out_.end_tick = tick_;
        // Events aren't emitted in time order: in "q4 c v10 d" the volume change is recorded
        // before the key-off of c, which lies earlier. A stable sort keeps the written order of
        // equal entries, so of "v10 v12" the second still wins.
        std::stable_sort(out_.events.begin(), out_.events.end(), [](const Event& a, const Event& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            return priority(a.kind) < priority(b.kind);
        });
        return std::move(out_);
    }

private:
    // The latest note or rest, kept open because '^' may lengthen it and '&' may remove its
    // key-off. The gate is the one in force when it started.
    struct Pending {
        bool active = false;
        bool is_note = false;
        int64_t start = 0;
        int64_t length = 0;
        int gate = 8;
        Pos pos;
    };

    int channel_;
    std::map<int64_t, TempoChange>& tempo_;
    ChannelPlay out_;
    int64_t tick_ = 0;
    int octave_ = 4;
    int default_length_ = kTicksPerQuarter;
    int gate_ = 8;
    int detune_ = 0;  // cents
    VibratoSpec vibrato_;
    bool slur_ = false;
    int64_t chain_start_ = 0;  // start of the note that began the current legato chain
    Pending pending_;
    uint64_t played_ = 0;   // commands played so far, repeats expanded
    Pos outer_repeat_;      // the outermost command being played: where a runaway repeat is named

    void emit(EventKind kind, int value, Pos pos, bool legato = false, std::optional<int64_t> at = {}) {
        if (out_.events.size() >= kMaxEvents) fail(pos, "the score expands to too many events");
        Event e{at.value_or(tick_), kind, value, legato, pos};
        // Detune and vibrato are copied into the key-on, so later changes affect later notes and
        // not the one sounding.
        if (kind == EventKind::KeyOn) {
            e.cents = detune_;
            e.vibrato = vibrato_;
        }
        out_.events.push_back(e);
    }

    // Each dot adds half of what was added before: 96 ticks with two dots are 96 + 48 + 24 = 168.
    // An odd amount can't be halved exactly and is an error instead of being rounded.
    int64_t note_length(const Node& n) {
        int64_t len = n.ticks != 0 ? n.ticks : default_length_;
        int64_t add = len;
        for (int d = 0; d < n.dots; ++d) {
            if (add % 2 != 0) fail(n.pos, "too many dots: the length is no longer a whole number of ticks");
            add /= 2;
            len += add;
        }
        return len;
    }

    void advance(int64_t len, Pos pos) {
        tick_ += len;
        if (tick_ > (int64_t{1} << 40)) fail(pos, "the score is too long");
    }

    // Ends the note in hand: its key-off, unless the next note is slurred onto it.
    void finish_pending(bool legato_next) {
        if (!pending_.active) return;
        if (pending_.is_note && !legato_next) {
            // The gate works on the full length, ties included: q4 on 48 ticks sounds for 24. A
            // product that rounds down to 0, such as q1 on 4 ticks, is raised to 1 so that the
            // key-off doesn't fall on the key-on.
            const int64_t sounding = pending_.gate == 8 ? pending_.length
                                                        : std::max<int64_t>(1, pending_.length * pending_.gate / 8);
            const int64_t off = pending_.start + sounding;
            // The test uses the start of the whole slurred chain, not of its last note. A key-off
            // exactly at the loop point is allowed, because it sorts before the loop marker and
            // isn't replayed.
            if (out_.loop_tick && chain_start_ < *out_.loop_tick && off > *out_.loop_tick)
                fail(pending_.pos, "a note is held across the loop point 'L'");
            emit(EventKind::KeyOff, 0, pending_.pos, false, off);
        }
        pending_.active = false;
    }

    void run(const std::vector<Node>& nodes, int depth) {
        for (const Node& n : nodes) run_one(n, depth);
    }

    void run_one(const Node& n, int depth) {
        // Nested commands leave this unchanged, so the error names the outermost repeat and not
        // some command deep inside it.
        if (depth == 0) outer_repeat_ = n.pos;
        if (++played_ > kMaxCommandsPlayed)
            fail(outer_repeat_, "the score expands to too many commands (more than " +
                                    std::to_string(kMaxCommandsPlayed) + " played, repeats counted)");
        switch (n.kind) {
            case Node::Note: {
                const int64_t len = note_length(n);
                // Octave 4 and 'a' give 12 * 5 + 9 = 69, the note that note_frequency puts at 440
                // Hz.
                const int note = 12 * (octave_ + 1) + n.value;
                const bool legato = slur_ && pending_.active && pending_.is_note;
                finish_pending(legato);
                if (!legato) chain_start_ = tick_;
                // Catches '&' written after the loop point, as in "c L & d"; "c & L d" is refused
                // at the 'L' itself.
                if (legato && out_.loop_tick && chain_start_ < *out_.loop_tick && tick_ >= *out_.loop_tick)
                    fail(n.pos, "a slur '&' runs across the loop point 'L'");
                emit(EventKind::KeyOn, note, n.pos, legato);
                pending_ = {true, true, tick_, len, gate_, n.pos};
                slur_ = false;
                advance(len, n.pos);
                break;
            }
            case Node::Rest: {
                const int64_t len = note_length(n);
                // A rest ends the note even after '&'. It then becomes the open item itself, so a
                // following '^' lengthens the rest.
                finish_pending(false);
                pending_ = {true, false, tick_, len, gate_, n.pos};
                slur_ = false;
                advance(len, n.pos);
                break;
            }
            case Node::Tie: {
                if (!pending_.active) fail(n.pos, "'^' with no note or rest before it");
                if (slur_) fail(n.pos, "'^' after '&'");
                const int64_t len = note_length(n);
                // Lengthens the open note and the channel's time together, and no event is needed:
                // the key-off is worked out later from the new length.
                pending_.length += len;
                advance(len, n.pos);
                break;
            }
            case Node::Slur:
                if (!pending_.active || !pending_.is_note) fail(n.pos, "'&' with no note before it");
                // Only a flag; the next note reads it to skip the key-off and the new attack.
                slur_ = true;
                break;
            case Node::Octave: octave_ = n.value; break;
            case Node::OctaveUp:
                if (octave_ == 8) fail(n.pos, "'>' above octave 8");
                ++octave_;
                break;
            case Node::OctaveDown:
                if (octave_ == 0) fail(n.pos, "'<' below octave 0");
                --octave_;
                break;
            case Node::Length: default_length_ = static_cast<int>(note_length(n)); break;
            case Node::Tempo: {
                // Channels are played one after another into the same map, so an entry may come
                // from an earlier channel. Two channels may set the same tempo at one tick but not
                // different ones, while within one channel the later command replaces the earlier.
                auto [it, fresh] = tempo_.try_emplace(tick_, TempoChange{n.value, channel_, n.pos});
                if (!fresh) {
                    if (it->second.channel != channel_ && it->second.bpm != n.value)
                        fail(n.pos, "tempo " + std::to_string(n.value) + " here, but channel " +
                                        channel_name(it->second.channel) + " sets tempo " +
                                        std::to_string(it->second.bpm) + " at the same moment");
                    it->second = TempoChange{n.value, channel_, n.pos};
                }
                break;
            }
            // FM attenuation in TL units (0.75 dB): a volume step is 3 dB, a fine step one unit.
            // The PSG keeps the 0-15 scale.
            case Node::Volume:
                emit(EventKind::SetVolume, is_fm(channel_) ? (15 - n.value) * 4 : n.value, n.pos);
                break;
            case Node::FineVolume: emit(EventKind::SetVolume, 127 - n.value, n.pos); break;
            case Node::Gate: gate_ = n.value; break;
            case Node::Detune: detune_ = n.value; break;
            case Node::Vibrato: vibrato_ = n.vibrato; break;
            case Node::Instrument: emit(EventKind::SetInstrument, n.value, n.pos); break;
            case Node::Pan: emit(EventKind::SetPan, n.value << 6, n.pos); break;
            case Node::NoiseMode: emit(EventKind::SetNoise, n.value, n.pos); break;
            case Node::LoopPoint:
                // In a repeat the loop point would be reached once per pass, at several ticks,
                // while a song has one.
                if (depth > 0) fail(n.pos, "the loop point 'L' may not be inside a repeat");
                if (out_.loop_tick) fail(n.pos, "a second loop point 'L' in channel " + channel_name(channel_));
                if (slur_) fail(n.pos, "a slur '&' runs across the loop point 'L'");
                // Recorded twice: the tick lets build() compare channels, and the event makes the
                // generator write the channel's settings again at that place.
                out_.loop_tick = tick_;
                out_.loop_pos = n.pos;
                emit(EventKind::LoopPoint, 0, n.pos);
                break;
            case Node::Repeat:
                for (int pass = 0; pass < n.value; ++pass) {
                    bool broke = false;
                    for (const Node& inner : n.body) {
                        if (inner.kind == Node::Break) {
                            // The last pass stops at ':', so "[c:d]3" plays c d c d c. With a
                            // count of 1 the first pass is also the last, and what follows ':'
                            // isn't played.
                            if (pass == n.value - 1) {
                                broke = true;
                                break;
                            }
                            continue;
                        }
                        run_one(inner, depth + 1);
                    }
                    if (broke) break;
                }
                break;
            case Node::Break: break;  // handled by its repeat
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Stage 3: register writes and the VGM file

// Converts ticks to samples through the tempo map.
class TempoMap {
public:
    TempoMap(int initial, const std::map<int64_t, TempoChange>& changes) {
        // The first segment starts at tick 0 whether or not the score sets a tempo there, so
        // samples() finds a segment for any tick from 0 on.
        segments_.push_back({0, 0, changes.count(0) ? changes.at(0).bpm : initial});
        for (const auto& [tick, change] : changes) {
            if (tick == 0) continue;
            const Segment& last = segments_.back();
            // Each segment stores the sample at which it starts, computed with the tempo before
            // it, so a lookup needs one segment and not the whole history.
            segments_.push_back({tick, samples_in(last, tick), change.bpm});
        }
    }

    uint64_t samples(int64_t tick) const {
        // Finds the first segment that starts after the tick; the one before it applies. A tick
        // exactly on a tempo change already belongs to the new segment.
        auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                   [](int64_t t, const Segment& s) { return t < s.tick; });
        return samples_in(*std::prev(it), tick);
    }

private:
    struct Segment {
        int64_t tick;
        uint64_t sample;
        int bpm;
    };
    std::vector<Segment> segments_;

    // One tick lasts 60 / (bpm * ticks per quarter) seconds; rounded to the nearest sample.
    static uint64_t samples_in(const Segment& s, int64_t tick) {
        // Ticks stay below 2^40 (the player's bound), so the product fits in 64 bits.
        const uint64_t num = static_cast<uint64_t>(tick - s.tick) * (uint64_t{kSampleRate} * 60);
        // At 120 bpm a quarter note gives 44100 * 60 / 120 = 22050 samples, and adding half the
        // divisor rounds to nearest. Positions are computed from the segment's start instead of
        // adding up single ticks, so rounding errors don't accumulate within it.
        const uint64_t den = static_cast<uint64_t>(s.bpm) * kTicksPerQuarter;
        return s.sample + (num + den / 2) / den;
    }
};

// One chip command at its time. `size` is the number of bytes that count, 0 for the loop marker,
// and `seq` is the order of creation, which decides between writes of equal time and priority.
struct Write {
    uint64_t sample;
    int priority;
    uint64_t seq;
    std::array<uint8_t, 3> bytes;
    uint8_t size;
    bool loop_marker = false;
};

// Gathers writes channel by channel and therefore out of time order; write_vgm sorts them by
// sample, priority and sequence.
class WriteList {
public:
    void psg(uint64_t sample, int prio, uint8_t data) { add(sample, prio, {kCmdPsg, data, 0}, 2); }
    void fm(uint64_t sample, int prio, int port, uint8_t reg, uint8_t value) {
        add(sample, prio, {port == 0 ? kCmdFmPort0 : kCmdFmPort1, reg, value}, 3);
    }
    void loop_marker(uint64_t sample) {
        add(sample, 1, {0, 0, 0}, 0);
        writes_.back().loop_marker = true;
    }
    std::vector<Write>& all() { return writes_; }
    // The command the writes from now on come from, for the message when they are too many.
    void from(Pos pos) { from_ = pos; }

private:
    std::vector<Write> writes_;
    Pos from_{1, 1};
    // The limit is tested as writes are added, so a score that expands too far stops here before
    // its list takes up more memory.
    void add(uint64_t sample, int prio, std::array<uint8_t, 3> bytes, uint8_t size) {
        if (writes_.size() >= kMaxWrites)
            fail(from_, "the score makes too many register writes (more than " + std::to_string(kMaxWrites) +
                            "): shorten the notes with vibrato or looping envelopes");
        writes_.push_back({sample, prio, writes_.size(), bytes, size});
    }
};

// Equal temperament from note 69 at 440 Hz: 12 notes up doubles the frequency, and 100 cents equal
// one note.
double note_frequency(int note, int cents = 0) { return 440.0 * std::pow(2.0, (note - 69 + cents / 100.0) / 12.0); }

// Turns each channel's events into register writes. setup() must run before channel(), since it
// resets the FM state that the events then change. The order of the calls doesn't decide the order
// in the file, because every write carries its sample and priority.
class Generator {
public:
    Generator(const Lines& lines, WriteList& out, uint64_t end_sample, std::optional<uint64_t> loop_sample)
        : lines_(lines), out_(out), end_sample_(end_sample), loop_sample_(loop_sample) {}

    // Priority -1 puts these writes before anything the score does at sample 0. Keys are released,
    // each FM channel gets the default instrument and the PSG is silenced, so the tune doesn't
    // depend on what the chips held. Switching the DAC off lets the sixth FM channel play notes.
    void setup() {
        out_.fm(0, -1, 0, kRegLfo, lines_.lfo);
        out_.fm(0, -1, 0, kRegTimerMode, 0);
        out_.fm(0, -1, 0, kRegDacEnable, 0);
        for (int ch = 0; ch < kFmChannels; ++ch) {
            fm_[ch] = FmState{};
            out_.fm(0, -1, 0, kRegKey, key_select(ch));
            write_patch(ch, 0, -1);
        }
        for (uint8_t ch = 0; ch < 4; ++ch) out_.psg(0, -1, psg_attenuation(ch, 15));
    }

    void channel(int ch, const std::vector<Event>& events, const TempoMap& tempo) {
        // Times are converted up front because note_until and psg_channel look ahead to later
        // events.
        std::vector<uint64_t> at(events.size());
        for (size_t i = 0; i < events.size(); ++i) at[i] = tempo.samples(events[i].tick);
        if (is_fm(ch)) {
            for (size_t i = 0; i < events.size(); ++i)
                fm_event(ch, events[i], at[i], events[i].kind == EventKind::KeyOn ? note_until(events, at, i) : 0);
        } else {
            psg_channel(ch, events, at);
        }
    }

    // Releases and mutes everything at the song's end. Without a loop the tune ends silent; with
    // one, notes that reach the end stop before playback jumps back.
    void finish() {
        for (int ch = 0; ch < kFmChannels; ++ch) out_.fm(end_sample_, 0, 0, kRegKey, key_select(ch));
        for (uint8_t ch = 0; ch < 4; ++ch) out_.psg(end_sample_, 0, psg_attenuation(ch, 15));
    }

private:
    // What the score has set so far on a channel. Volume and pan are kept apart from the
    // instrument, so they survive a change of instrument.
    struct FmState {
        FmInstrument inst = default_fm_instrument();
        int attenuation = 0;
        uint8_t pan = kPanBoth;
    };

    const Lines& lines_;
    WriteList& out_;
    uint64_t end_sample_;
    std::optional<uint64_t> loop_sample_;
    std::array<FmState, kFmChannels> fm_{};

    // The YM2612 addresses its channels in two banks of three: A-C through port 0 and D-F through
    // port 1, with the same register numbers. Channel E is number 4, so it uses port 1 and base +
    // 1.
    static int port(int ch) { return ch < 3 ? 0 : 1; }
    static uint8_t reg(uint8_t base, int ch) { return static_cast<uint8_t>(base + ch % 3); }
    // The key register numbers the channels 0-2 and 4-6, with a gap at 3, so D is 4 and F is 6.
    static uint8_t key_select(int ch) { return static_cast<uint8_t>(ch < 3 ? ch : ch + 1); }
    // Latch byte for an attenuation: channel 1 with 15, which is silence, gives 0x90 | 0x20 | 0x0F
    // = 0xBF.
    static uint8_t psg_attenuation(uint8_t ch, int att) { return static_cast<uint8_t>(0x90 | ch << 5 | att); }

    void write_levels(int ch, uint64_t sample, int prio) {
        const FmState& st = fm_[ch];
        for (size_t i = 0; i < 4; ++i) {
            int tl = st.inst.op[i].tl;
            // Volume is added to carriers only, because changing a modulator's level would alter
            // the timbre. Algorithm 4 has the mask 0xA, operators 2 and 4. The sum stops at 127,
            // the largest value of the 7-bit field.
            if (kCarriers[st.inst.alg] >> i & 1) tl = std::min(127, tl + st.attenuation);
            out_.fm(sample, prio, port(ch), reg(static_cast<uint8_t>(kRegTl + kOperatorOffset[i]), ch),
                    static_cast<uint8_t>(tl));
        }
    }

    void write_pan(int ch, uint64_t sample, int prio) {
        const FmState& st = fm_[ch];
        // Pan shares its register with the instrument's LFO sensitivities, so the whole byte is
        // built again whichever of them changed.
        out_.fm(sample, prio, port(ch), reg(kRegPanAmsPms, ch),
                static_cast<uint8_t>(st.pan | st.inst.ams << 4 | st.inst.pms));
    }

    // Writes an instrument in full, with the channel's current volume and pan merged in. Registers
    // combine operator and channel offsets: 30h for operator 2 of channel B is 0x30 + 8 + 1 =
    // 0x39.
    void write_patch(int ch, uint64_t sample, int prio) {
        const FmInstrument& in = fm_[ch].inst;
        for (size_t i = 0; i < 4; ++i) {
            const FmOperator& op = in.op[i];
            const uint8_t off = kOperatorOffset[i];
            const int p = port(ch);
            out_.fm(sample, prio, p, reg(kRegDtMul + off, ch), static_cast<uint8_t>(op.dt << 4 | op.ml));
            out_.fm(sample, prio, p, reg(kRegKsAr + off, ch), static_cast<uint8_t>(op.ks << 6 | op.ar));
            out_.fm(sample, prio, p, reg(kRegAmDr + off, ch), static_cast<uint8_t>(op.am << 7 | op.dr));
            out_.fm(sample, prio, p, reg(kRegSr + off, ch), op.sr);
            out_.fm(sample, prio, p, reg(kRegSlRr + off, ch), static_cast<uint8_t>(op.sl << 4 | op.rr));
            out_.fm(sample, prio, p, reg(kRegSsgEg + off, ch), op.ssg);
        }
        write_levels(ch, sample, prio);
        out_.fm(sample, prio, port(ch), reg(kRegFbAlg, ch), static_cast<uint8_t>(in.fb << 3 | in.alg));
        write_pan(ch, sample, prio);
    }

    static long fm_fnum(double f, int block) {
        // One block higher halves the F-number for the same frequency.
        return std::lround(f * 144.0 * (1 << 20) / kYm2612Clock / std::ldexp(1.0, block - 1));
    }

    void fm_pitch(int ch, uint64_t sample, int prio, int block, long fnum) {
        // The high byte goes first: the chip holds it back and applies block and F-number together
        // when the low byte is written. An F-number has 11 bits, of which 3 go here beside the
        // block.
        out_.fm(sample, prio, port(ch), reg(kRegBlockFnumHigh, ch), static_cast<uint8_t>(block << 3 | fnum >> 8));
        out_.fm(sample, prio, port(ch), reg(kRegFnumLow, ch), static_cast<uint8_t>(fnum & 0xFF));
    }

    // Until where a key-on's vibrato runs: the channel's next key event, cut at the loop point
    // for a note before it (so that no write of it repeats with the loop).
    uint64_t note_until(const std::vector<Event>& events, const std::vector<uint64_t>& at, size_t i) const {
        // Without a later key event the note may run to the song's end. A slurred key-on counts as
        // an event too, as it brings a pitch and a vibrato of its own.
        uint64_t until = end_sample_;
        for (size_t j = i + 1; j < events.size(); ++j)
            if (events[j].kind == EventKind::KeyOn || events[j].kind == EventKind::KeyOff) {
                until = at[j];
                break;
            }
        if (loop_sample_ && at[i] < *loop_sample_) until = std::min(until, *loop_sample_);
        return until;
    }

    // Frame by frame from the vibrato's delay until `until` (not included): `put(sample, ratio)`.
    template <class Put>
    static void vibrato_writes(const VibratoSpec& v, uint64_t on, uint64_t until, Put put) {
        if (v.depth == 0) return;
        constexpr double kTwoPi = 6.283185307179586;
        for (uint64_t k = 1;; ++k) {
            // k starts at 1, so the first change comes one frame after the delay, and the key-on's
            // own pitch stands until then. Stopping before `until` keeps a late write from
            // overwriting the next note's pitch.
            const uint64_t t = on + (static_cast<uint64_t>(v.delay) + k) * kEnvelopeFrame;
            if (t >= until) return;
            // With a depth of 20 cents and a period of 8 frames, k = 2 is the upper peak: the sine
            // is 1 and the ratio is 2^(20/1200), about 1.0116.
            const double swing = std::sin(kTwoPi * static_cast<double>(k) / v.period);
            put(t, std::pow(2.0, v.depth * swing / 1200.0));
        }
    }

    void fm_event(int ch, const Event& e, uint64_t sample, uint64_t until) {
        out_.from(e.pos);
        const int prio = priority(e.kind);
        FmState& st = fm_[ch];
        switch (e.kind) {
            case EventKind::KeyOn: {
                // F-number for the lowest block that holds the note.
                const double f = note_frequency(e.value, e.cents);
                // The lowest block that fits has the largest F-number and so the finest pitch
                // steps; 2047 is the largest 11-bit value.
                int block = 0;
                for (; block < 8; ++block)
                    if (fm_fnum(f, block) <= 2047) break;
                if (block == 8) fail(e.pos, "note too high for the FM channels (the highest is o8 g+)");
                fm_pitch(ch, sample, prio, block, fm_fnum(f, block));
                // Pitch is written before the key, so the attack starts on the right note. 0xF0
                // keys all four operators; a slurred note skips this and keeps its envelopes
                // running.
                if (!e.legato) out_.fm(sample, prio, 0, kRegKey, static_cast<uint8_t>(0xF0 | key_select(ch)));
                // The vibrato stays in the note's block, so the pitch moves smoothly.
                vibrato_writes(e.vibrato, sample, until, [&](uint64_t t, double ratio) {
                    // Near the top of the block an upward swing could pass 11 bits, so it is held
                    // at 2047 and doesn't spill into the block bits.
                    fm_pitch(ch, t, prio, block, std::min(2047L, fm_fnum(f * ratio, block)));
                });
                break;
            }
            case EventKind::KeyOff: out_.fm(sample, prio, 0, kRegKey, key_select(ch)); break;
            case EventKind::SetInstrument: {
                const auto it = lines_.fm.find(e.value);
                if (it == lines_.fm.end()) {
                    // Number 0 falls back to the built-in instrument unless the score defines its
                    // own @fm 0; other undefined numbers are errors.
                    if (e.value != 0) fail(e.pos, "instrument @fm " + std::to_string(e.value) + " is not defined");
                    st.inst = default_fm_instrument();
                } else {
                    st.inst = it->second;
                }
                write_patch(ch, sample, prio);
                break;
            }
            case EventKind::SetVolume:
                st.attenuation = e.value;
                write_levels(ch, sample, prio);
                break;
            case EventKind::SetPan:
                st.pan = static_cast<uint8_t>(e.value);
                write_pan(ch, sample, prio);
                break;
            case EventKind::LoopPoint:
                // Each pass of the loop starts from the channel's settings at the loop point.
                write_patch(ch, sample, prio);
                break;
            // Can't occur on an FM channel, as the parser accepts 'w' on the noise channel only.
            case EventKind::SetNoise: break;
        }
    }

    const PsgEnvelope& envelope(int n, Pos pos) const {
        // Static, so the returned reference stays valid after the call; psg_channel keeps a
        // pointer to it.
        static const PsgEnvelope plain = default_psg_envelope();
        const auto it = lines_.psg.find(n);
        if (it != lines_.psg.end()) return it->second;
        if (n != 0) fail(pos, "envelope @psg " + std::to_string(n) + " is not defined");
        return plain;
    }

    // Instrument, volume and noise changes only update local state here. The envelope and volume
    // are applied at the next attack, since envelope_writes produces a note's whole level curve in
    // one go from its key-on.
    void psg_channel(int ch, const std::vector<Event>& events, const std::vector<uint64_t>& at) {
        // G-I become the chip's tone channels 0-2, and J becomes channel 3, the noise.
        const auto chip_ch = static_cast<uint8_t>(ch - kFmChannels);
        const PsgEnvelope* env = &envelope(0, {});
        int volume = 15;
        int noise = 4;  // white noise, the fastest fixed rate
        for (size_t i = 0; i < events.size(); ++i) {
            const Event& e = events[i];
            out_.from(e.pos);
            const int prio = priority(e.kind);
            switch (e.kind) {
                case EventKind::SetInstrument: env = &envelope(e.value, e.pos); break;
                case EventKind::SetVolume: volume = e.value; break;
                case EventKind::SetNoise: noise = e.value; break;
                case EventKind::KeyOn: {
                    if (ch == kNoiseChannel) {
                        // The noise channel ignores the pitch of its notes, so a slurred note
                        // needs no write there. The default mode 4 gives 0xE4.
                        if (!e.legato) out_.psg(at[i], prio, static_cast<uint8_t>(0xE0 | noise));
                    } else {
                        const double f = note_frequency(e.value, e.cents);
                        // The chip divides its clock by 32 times this value, which has 10 bits, so
                        // low notes hit the limit of 1023 and are refused.
                        const long period = std::lround(kSn76489Clock / (32.0 * f));
                        if (period > 1023) fail(e.pos, "note too low for the PSG channels (the lowest is o2 a)");
                        if (period < 1) fail(e.pos, "note too high for the PSG channels");
                        const auto tone = [&](uint64_t t, long p) {
                            // The note's own period was checked above; this limit is for vibrato,
                            // which may swing a note at the edge of the range past it.
                            p = std::clamp(p, 1L, 1023L);
                            // The period is sent in two bytes, its low four bits with the latch
                            // and then the upper six. 0x123 on channel G becomes 0x83 and 0x12.
                            out_.psg(t, prio, static_cast<uint8_t>(0x80 | chip_ch << 5 | (p & 0x0F)));
                            out_.psg(t, prio, static_cast<uint8_t>(p >> 4 & 0x3F));
                        };
                        tone(at[i], period);
                        vibrato_writes(e.vibrato, at[i], note_until(events, at, i), [&](uint64_t t, double ratio) {
                            tone(t, std::lround(kSn76489Clock / (32.0 * f * ratio)));
                        });
                    }
                    // A slurred note has changed the pitch and is done: the envelope written at
                    // the chain's first attack carries on through it.
                    if (e.legato) break;
                    // The envelope runs until the key-off, its release until the next attack.
                    uint64_t off = end_sample_;
                    uint64_t next = end_sample_;
                    bool found_off = false;
                    // The first key-off ends the held part and the next new attack ends the
                    // release. Slurred key-ons are passed over, so for a chain the key-off found
                    // is the one after its last note.
                    for (size_t j = i + 1; j < events.size(); ++j) {
                        if (!found_off && events[j].kind == EventKind::KeyOff) {
                            off = at[j];
                            found_off = true;
                        }
                        if (events[j].kind == EventKind::KeyOn && !events[j].legato) {
                            next = at[j];
                            break;
                        }
                    }
                    // A release tail from before the loop point is cut there, so that none of
                    // its writes are repeated with the loop.
                    // Cut there, it is silenced there, so that the first pass of the loop starts
                    // as quiet as the others.
                    const bool cut = loop_sample_ && at[i] < *loop_sample_ && next > *loop_sample_;
                    if (cut) next = *loop_sample_;
                    envelope_writes(chip_ch, *env, volume, at[i], off, next, cut);
                    break;
                }
                case EventKind::KeyOff:
                case EventKind::SetPan:
                case EventKind::LoopPoint: break;
            }
        }
    }

    void envelope_writes(uint8_t chip_ch, const PsgEnvelope& env, int volume, uint64_t on, uint64_t off,
                         uint64_t next, bool silence_at_next) {
        const uint64_t step = uint64_t{kEnvelopeFrame} * env.speed;
        const int prio = priority(EventKind::KeyOn);
        int last = -1;
        auto put = [&](uint64_t sample, int level) {
            // Scales the level by the volume and rounds: level 10 at volume 12 gives (120 + 7) /
            // 15 = 8, sent as attenuation 7. Volume 15 leaves levels unchanged.
            const int scaled = (level * volume + 7) / 15;
            // Equal neighbouring levels need one write, which keeps long looping envelopes small.
            // The initial -1 matches no level, so the first is written.
            if (scaled == last) return;
            last = scaled;
            out_.psg(sample, prio, psg_attenuation(chip_ch, 15 - scaled));
        };
        uint64_t k = 0;
        // Times are computed from the key-on, k steps of `speed` frames; at speed 2 a step is 1470
        // samples. Held levels stop at the key-off or at the next attack, whichever is earlier.
        for (uint64_t t = on; t < std::min(off, next); t = on + ++k * step) {
            put(t, env.held_level(k));
            // A level that no longer changes needs no further writes.
            if (!env.hold_loops && k + 1 >= env.release_start) break;
        }
        // The release plays only if there is time before the next attack.
        if (off < next) {
            if (!env.has_release || env.release_start == env.levels.size()) {
                put(off, 0);
            } else {
                for (size_t r = env.release_start; r < env.levels.size(); ++r) {
                    const uint64_t t = off + (r - env.release_start) * step;
                    // A release longer than the gap is cut by the next attack. A shorter one
                    // leaves its last level standing until then, so an envelope that should fade
                    // out has to end in 0.
                    if (t >= next) break;
                    put(t, env.levels[r]);
                }
            }
        }
        if (silence_at_next) put(next, 0);
    }
};

// Writes the low byte first, as VGM fields are little-endian, over bytes that must already exist.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// Uses the shortest command for common waits: 735 and 882 take one byte, as do 1-16, where 1 gives
// 0x70 and 16 gives 0x7F. The rest take three bytes, so 17 becomes 0x61 0x11 0x00. Waits above
// 65535 are split: 70000 is 65535 and then 4465.
void put_wait(std::vector<uint8_t>& v, uint64_t n) {
    while (n > 0) {
        if (n == 735) {
            v.push_back(kCmdWait735);
            return;
        }
        if (n == 882) {
            v.push_back(kCmdWait882);
            return;
        }
        if (n <= 16) {
            v.push_back(static_cast<uint8_t>(kCmdShortWait + n - 1));
            return;
        }
        const auto chunk = static_cast<uint16_t>(std::min<uint64_t>(n, 0xFFFF));
        v.push_back(kCmdWait);
        v.push_back(static_cast<uint8_t>(chunk & 0xFF));
        v.push_back(static_cast<uint8_t>(chunk >> 8));
        n -= chunk;
    }
}

std::vector<uint8_t> write_vgm(std::vector<Write>& writes, uint64_t total, std::optional<uint64_t> loop_sample) {
    constexpr size_t kHeaderSize = 0x40;
    // The waits below are differences of unsigned times, so the list must be in time order.
    // Priority orders the writes of one sample, and the sequence keeps pairs such as the two bytes
    // of a tone period together.
    std::stable_sort(writes.begin(), writes.end(), [](const Write& a, const Write& b) {
        if (a.sample != b.sample) return a.sample < b.sample;
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.seq < b.seq;
    });
    std::vector<uint8_t> v(kHeaderSize, 0);
    v[0] = 'V', v[1] = 'g', v[2] = 'm', v[3] = ' ';
    // The header's version field in BCD form, 1.50.
    put32(v, 0x08, 0x150);
    put32(v, 0x0C, kSn76489Clock);
    v[0x28] = 0x09;  // SN76489 noise feedback pattern (bits 0 and 3, the Sega chip's)
    v[0x2A] = 16;    // its shift register width
    put32(v, 0x2C, kYm2612Clock);
    // VGM offsets are relative to the field that holds them: data at 0x40 is stored as 0x40 - 0x34
    // = 0x0C.
    put32(v, 0x34, kHeaderSize - 0x34);

    uint64_t now = 0;
    size_t loop_offset = 0;
    for (const Write& w : writes) {
        put_wait(v, w.sample - now);
        now = w.sample;
        if (w.loop_marker) {
            // Taken after the wait, so a jump back lands at the loop's first command and not on
            // the pause before it. Key-offs sorted ahead of the marker aren't played again.
            loop_offset = v.size();
            continue;
        }
        v.insert(v.end(), w.bytes.begin(), w.bytes.begin() + w.size);
    }
    // Needs `total` to be no earlier than the last write; the generator keeps its writes within
    // the song's end.
    put_wait(v, total - now);
    v.push_back(kCmdEnd);

    put32(v, 0x04, static_cast<uint32_t>(v.size() - 4));
    put32(v, 0x18, static_cast<uint32_t>(total));
    if (loop_sample) {
        // The loop offset counts from its own field at 0x1C, and the next field holds the length
        // of the looped part. Both stay 0 for a song without a loop.
        put32(v, 0x1C, static_cast<uint32_t>(loop_offset - 0x1C));
        put32(v, 0x20, static_cast<uint32_t>(total - *loop_sample));
    }
    return v;
}

// An echo: the source's notes and settings, later and quieter, with a pan of its own. A note of
// the introduction whose echo would reach into the loop, or a note of the loop whose echo would
// pass the song's end, is cut there (and one that would start there is left out), so that
// every pass of a loop sounds the same.
ChannelPlay echo_play(const Echo& echo, const ChannelPlay& src, std::optional<int64_t> loop_tick, int64_t end_tick) {
    const bool fm = is_fm(echo.to);
    ChannelPlay out;
    // Sets the echo's starting volume from the channel default: a drop of 3 is 12 units of FM
    // attenuation, or level 12 on a PSG channel. A volume command of the source at tick 0 is added
    // later and, the sort being stable, replaces it.
    out.events.push_back({0, EventKind::SetVolume, fm ? echo.drop * 4 : 15 - echo.drop, false, echo.pos});
    if (fm) out.events.push_back({0, EventKind::SetPan, echo.pan << 6, false, echo.pos});
    if (loop_tick) {
        out.loop_tick = loop_tick;
        out.loop_pos = echo.pos;
        out.events.push_back({*loop_tick, EventKind::LoopPoint, 0, false, echo.pos});
    }
    for (const Event& e : src.events) {
        // The echo has its own pan and loop point, added above, so the source's are not copied.
        if (e.kind == EventKind::LoopPoint || e.kind == EventKind::SetPan) continue;
        Event c = e;
        c.tick += echo.delay;
        std::optional<int64_t> bound;
        // Events before the loop point are bounded by it and the others by the song's end. With
        // the loop at tick 192 and a delay of 24, a key-on at 180 would land on 204 and is left
        // out, while a volume change at 180 is moved to 192.
        if (loop_tick) bound = e.tick < *loop_tick ? *loop_tick : end_tick;
        if (bound && c.tick >= *bound) {
            // Past its section: a key-off ends the note there; the rest is left out. Settings of
            // the introduction still hold in the loop.
            if (c.kind == EventKind::KeyOn) continue;
            if (c.kind != EventKind::KeyOff && *bound == end_tick) continue;
            c.tick = *bound;
        }
        // A volume command of the source is made quieter by the same drop: v12 with a drop of 2 is
        // 12 + 8 = 20 units on FM and level 10 on the PSG. The limits keep it within what the
        // chips accept.
        if (c.kind == EventKind::SetVolume) c.value = fm ? std::min(127, c.value + echo.drop * 4) : std::max(0, c.value - echo.drop);
        out.events.push_back(c);
    }
    std::stable_sort(out.events.begin(), out.events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return priority(a.kind) < priority(b.kind);
    });
    // With a loop the song's length is fixed and the echo has to fit in it; without one the echo
    // may end `delay` ticks later than its source.
    out.end_tick = loop_tick ? end_tick : src.end_tick + echo.delay;
    return out;
}

Song build(std::string_view source) {
    const Lines lines = read_lines(source);

    // Filled by all the channels' players, so a tempo set in one channel applies to the others,
    // and the tempo map can't be built until the loop below is done.
    std::map<int64_t, TempoChange> tempo_changes;
    std::array<ChannelPlay, kChannels> plays;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!lines.used[ch]) continue;
        Parser parser(lines.text[ch], ch);
        const std::vector<Node> nodes = parser.parse();
        plays[ch] = Player(ch, tempo_changes).play(nodes);
    }

    // The song's end is where its longest channel ends; its loop point is where the channels
    // with an 'L' have it, and they must agree.
    int64_t end_tick = 0;
    std::optional<int64_t> loop_tick;
    int loop_channel = -1;
    for (int ch = 0; ch < kChannels; ++ch) {
        end_tick = std::max(end_tick, plays[ch].end_tick);
        if (!plays[ch].loop_tick) continue;
        // The file has a single loop offset, so channels that have an 'L' must reach it at the
        // same tick.
        if (loop_tick && *loop_tick != *plays[ch].loop_tick)
            fail(plays[ch].loop_pos, "loop point at tick " + std::to_string(*plays[ch].loop_tick) +
                                         ", but channel " + channel_name(loop_channel) + " has it at tick " +
                                         std::to_string(*loop_tick));
        loop_tick = plays[ch].loop_tick;
        loop_channel = ch;
    }
    // Settings alone take no time, so a score made of them ends at tick 0 and is refused.
    if (end_tick == 0) fail({1, 1}, "the score has no notes or rests");
    // Echoes follow the song's form; without a loop one may ring on past the last note.
    for (const Echo& e : lines.echoes) {
        plays[e.to] = echo_play(e, plays[e.from], loop_tick, end_tick);
        // end_tick grows only without a loop, so a song with one keeps the end that its own
        // channels gave it.
        if (!loop_tick) end_tick = std::max(end_tick, plays[e.to].end_tick);
    }
    if (loop_tick) {
        if (*loop_tick >= end_tick)
            fail(plays[loop_channel].loop_pos, "the loop point 'L' is at the end of the song: nothing to repeat");
        for (int ch = 0; ch < kChannels; ++ch) {
            if (plays[ch].loop_tick) continue;
            for (const Event& e : plays[ch].events) {
                // A channel without 'L' has no event that writes its settings again at the loop
                // point, so it may not start notes there or later. A key-off exactly at the loop
                // point is accepted, as it sorts before the marker.
                if ((e.kind == EventKind::KeyOn && e.tick >= *loop_tick) ||
                    (e.kind == EventKind::KeyOff && e.tick > *loop_tick))
                    fail(e.pos, "channel " + channel_name(ch) +
                                    " has no loop point 'L' but plays past the song's loop point (tick " +
                                    std::to_string(*loop_tick) + ")");
            }
        }
    }

    const TempoMap tempo(lines.tempo, tempo_changes);
    const uint64_t total = tempo.samples(end_tick);
    // Two hours are 317,520,000 samples, so the 32-bit fields of the header and of the song hold
    // any accepted length.
    if (total > kMaxSamples) fail({1, 1}, "the song is longer than two hours");
    std::optional<uint64_t> loop_sample;
    if (loop_tick) loop_sample = tempo.samples(*loop_tick);

    WriteList writes;
    Generator gen(lines, writes, total, loop_sample);
    gen.setup();
    for (int ch = 0; ch < kChannels; ++ch) {
        // An echo's channel has events but isn't marked as used, so both conditions are needed.
        if (lines.used[ch] || !plays[ch].events.empty()) gen.channel(ch, plays[ch].events, tempo);
    }
    gen.finish();
    // Added last but sorted by sample and priority, so the call may come anywhere before
    // write_vgm.
    if (loop_sample) writes.loop_marker(*loop_sample);

    Song song;
    song.vgm = write_vgm(writes.all(), total, loop_sample);
    song.total_samples = static_cast<uint32_t>(total);
    if (loop_sample) song.loop_start_sample = static_cast<uint32_t>(*loop_sample);
    return song;
}

}  // namespace

// The boundary for score errors: one becomes a diagnostic under the caller's file name, and the
// song is left unassigned. Other exceptions, such as a failed allocation, pass through to the
// caller.
CompileResult compile(std::string_view source, std::string_view file_name) {
    CompileResult result;
    try {
        result.song = build(source);
    } catch (const CompileError& e) {
        result.error = Diagnostic{std::string(file_name), e.pos.line, e.pos.column, e.message};
    }
    return result;
}

}  // namespace mml
