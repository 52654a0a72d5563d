// bdf2rom: builds the emulated PC-9801's character generator image from two BDF fonts.
//
//   bdf2rom --ank FONT8x16.bdf --kanji FONT16x16.bdf -o font.rom
//
// The single-byte font is read in its JIS X 0201 encoding (0x5C the yen sign, 0x7E the overline,
// katakana at 0xA1-0xDF); only 0x20-0x7E and 0xA1-0xDF are taken from it. The graphic codes of
// 0x80-0x9F and 0xE0-0xFF are drawn here from the table in machine/ank_graphics.h; control codes
// 0x00-0x1F, 0x7F, 0xA0 and unlisted graphic codes stay blank. The two-byte font is read in its
// JIS X 0208 encoding. The layout of the image is in machine/font_rom.h.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ank_graphics.h"
#include "machine/font_rom.h"
#include "output/output_file.h"

namespace {

using pc98::font::kAnkOffset;
using pc98::font::kAnkPatternBytes;
using pc98::font::kJisRowCount;
using pc98::font::kKanjiOffset;
using pc98::font::kKanjiPatternBytes;
using pc98::font::kRomBytes;

// Reads two fonts into glyph maps, places their bitmaps in fixed cells and copies the cells into
// one zero-filled image that goes to disk at the end. run() drives this in an order that matters:
// the single-byte glyphs come first, because the backslash drawing mirrors the slash already in
// the image, then the drawn graphics, then the two-byte glyphs. read_bdf supplies bitmaps together
// with their font's baseline, which render uses to place them, while draw_graphic builds a Cell
// from pixel rules. An unreadable font, a font without the expected glyphs or a graphic without a
// drawing stops the run before the output file is written.
constexpr int kCellHeight = 16;

// The box and its offsets come from the BBX line. y_offset is the height of the box's lowest line
// above the baseline, so it is negative for a descender. rows may hold fewer lines or bytes than
// the box claims, which render treats as unlit pixels.
struct Glyph {
    int width = 0, height = 0, x_offset = 0, y_offset = 0;
    std::vector<std::vector<uint8_t>> rows;  // top line first, bit 7 of the first byte leftmost
};

// Glyphs are keyed by their code in the font's own encoding. ascent and descent count lines above
// and below the baseline, and their sum is the height that render centres in the cell.
struct BdfFont {
    int ascent = 0, descent = 0;
    std::map<uint32_t, Glyph> glyphs;
};

// Two hex digits make one byte, so "C3F0" becomes 0xC3, 0xF0. A leftover single digit at the end
// is dropped, and an empty word gives an empty row.
std::vector<uint8_t> parse_hex_row(std::string_view hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Walks the file line by line, with the first word choosing the action and in_bitmap switching to
// raw bitmap rows between BITMAP and ENDCHAR. A keyword that isn't listed is passed over. The
// result is empty only when the file can't be opened, so the caller has to check that useful
// glyphs were found.
std::optional<BdfFont> read_bdf(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "bdf2rom: cannot open %s\n", path.c_str());
        return std::nullopt;
    }
    BdfFont font;
    int box_height = 0, box_y = 0;
    std::string line;
    long encoding = -1;  // -1: the glyph has no code in the font's encoding
    Glyph glyph;
    bool in_bitmap = false;
    while (std::getline(in, line)) {
        // Removes the carriage return of files with CR LF line ends, which getline leaves on the
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (in_bitmap) {
            if (key == "ENDCHAR") {
                in_bitmap = false;
                // Glyphs marked with encoding -1 are read to the end but not stored, and a code
                // that occurs twice keeps its last glyph.
                if (encoding >= 0) font.glyphs[static_cast<uint32_t>(encoding)] = glyph;
            } else {
                glyph.rows.push_back(parse_hex_row(key));
            }
        } else if (key == "FONTBOUNDINGBOX") {
            int w = 0;
            int x = 0;
            words >> w >> box_height >> x >> box_y;
        } else if (key == "FONT_ASCENT") {
            words >> font.ascent;
        } else if (key == "FONT_DESCENT") {
            words >> font.descent;
        } else if (key == "STARTCHAR") {
            // Code and bitmap are reset for each character, so rows don't pile up from one glyph
            // to the next and a character without an ENCODING line isn't stored under the previous
            // code.
            encoding = -1;
            glyph = Glyph{};
        } else if (key == "ENCODING") {
            words >> encoding;
        } else if (key == "BBX") {
            words >> glyph.width >> glyph.height >> glyph.x_offset >> glyph.y_offset;
        } else if (key == "BITMAP") {
            in_bitmap = true;
        }
    }
    // Without the ascent and descent properties the bounding box stands in for them. A box 16 high
    // whose lower edge is at -2 gives ascent 14 and descent 2.
    if (font.ascent + font.descent == 0) {
        font.ascent = box_height + box_y;
        font.descent = -box_y;
    }
    return font;
}

// Places a glyph in a cell of width_bytes * 8 by 16 pixels, the font's own baseline kept and its
// height centred in the cell, and returns the cell's lines (width_bytes bytes each, top first).
std::vector<uint8_t> render(const BdfFont& font, const Glyph& glyph, int width_bytes) {
    std::vector<uint8_t> cell(static_cast<std::size_t>(width_bytes * kCellHeight), 0);
    // A 16-line font has no margin; one with ascent 12 and descent 2 gets (16 - 14) / 2 = 1 blank
    // line on top.
    const int top_margin = (kCellHeight - (font.ascent + font.descent)) / 2;
    for (int r = 0; r < glyph.height && r < static_cast<int>(glyph.rows.size()); ++r) {
        const int y_above_baseline = glyph.y_offset + glyph.height - 1 - r;
        const int y = top_margin + font.ascent - 1 - y_above_baseline;
        if (y < 0 || y >= kCellHeight) continue;
        const std::vector<uint8_t>& row = glyph.rows[static_cast<std::size_t>(r)];
        for (int i = 0; i < glyph.width; ++i) {
            const std::size_t byte = static_cast<std::size_t>(i / 8);
            // The size test comes first, so a row shorter than the glyph's width is read as blank
            // beyond its end instead of being indexed out of range.
            if (byte >= row.size() || (row[byte] & (0x80 >> (i % 8))) == 0) continue;
            const int x = glyph.x_offset + i;
            // Pixels that the glyph's offset pushes outside the cell are clipped rather than
            // wrapped into the neighbouring byte or line.
            if (x < 0 || x >= width_bytes * 8) continue;
            cell[static_cast<std::size_t>(y * width_bytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return cell;
}

// One 8x16 cell of the graphic set, drawn from pixel rules.
class Cell {
public:
    // Clips silently, so the drawing helpers built on it can run past the cell's edge. Bits are
    // OR-ed in, so overlapping strokes merge, and nothing in this class clears a pixel again.
    void set(int x, int y) {
        if (x >= 0 && x < 8 && y >= 0 && y < kCellHeight) lines_[static_cast<std::size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
    }
    void hline(int y, int x0, int x1) { for (int x = x0; x <= x1; ++x) set(x, y); }
    void vline(int x, int y0, int y1) { for (int y = y0; y <= y1; ++y) set(x, y); }
    // Lays the strings out from line `top` downward and from column 0 rightward. '#' lights a
    // pixel, and other characters leave the cell as it is.
    void picture(int top, std::initializer_list<std::string_view> rows) {
        int y = top;
        for (std::string_view row : rows) {
            for (std::size_t x = 0; x < row.size(); ++x) {
                if (row[x] == '#') set(static_cast<int>(x), y);
            }
            ++y;
        }
    }
    // run() uses this to reject a graphic code whose rule lit no pixel, as it does one without a
    // rule.
    bool blank() const {
        for (uint8_t b : lines_) {
            if (b != 0) return false;
        }
        return true;
    }
    const std::array<uint8_t, kCellHeight>& lines() const { return lines_; }

private:
    std::array<uint8_t, kCellHeight> lines_{};
};

// Box lines cross at column 3 and line 7, where the two-byte font's own box characters cross too.
constexpr int kCentreX = 3;
constexpr int kCentreY = 7;

// One bit per stroke from the crossing, combined with OR: the cross is 1 + 2 + 4 + 8 = 15, and a
// vertical with a double right arm is 1 + 2 + 32 = 35. Double arms have bits of their own because
// they are drawn on other lines than single ones.
enum Arm : unsigned { kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kLeftDouble = 16, kRightDouble = 32 };

// An empty result means the character isn't a box character, which lets draw_graphic go on to its
// later cases.
std::optional<unsigned> box_arms(char32_t c) {
    switch (c) {
        case U'─': return kLeft | kRight;
        case U'│': return kUp | kDown;
        case U'┌': return kDown | kRight;
        case U'┐': return kDown | kLeft;
        case U'└': return kUp | kRight;
        case U'┘': return kUp | kLeft;
        case U'├': return kUp | kDown | kRight;
        case U'┤': return kUp | kDown | kLeft;
        case U'┬': return kDown | kLeft | kRight;
        case U'┴': return kUp | kLeft | kRight;
        case U'┼': return kUp | kDown | kLeft | kRight;
        case U'═': return kLeftDouble | kRightDouble;
        case U'╞': return kUp | kDown | kRightDouble;
        case U'╪': return kUp | kDown | kLeftDouble | kRightDouble;
        case U'╡': return kUp | kDown | kLeftDouble;
        default: return std::nullopt;
    }
}

void draw_box(Cell& cell, unsigned arms) {
    if (arms & kUp) cell.vline(kCentreX, 0, kCentreY);
    if (arms & kDown) cell.vline(kCentreX, kCentreY, kCellHeight - 1);
    if (arms & kLeft) cell.hline(kCentreY, 0, kCentreX);
    if (arms & kRight) cell.hline(kCentreY, kCentreX, 7);
    for (int y : {kCentreY - 1, kCentreY + 1}) {
        if (arms & kLeftDouble) cell.hline(y, 0, kCentreX);
        if (arms & kRightDouble) cell.hline(y, kCentreX, 7);
    }
}

// A rounded corner: both arms stop short of the crossing and a diagonal pixel joins them.
void draw_arc(Cell& cell, int dx, int dy) {
    if (dx > 0) cell.hline(kCentreY, kCentreX + 2, 7); else cell.hline(kCentreY, 0, kCentreX - 2);
    if (dy > 0) cell.vline(kCentreX, kCentreY + 2, kCellHeight - 1); else cell.vline(kCentreX, 0, kCentreY - 2);
    cell.set(kCentreX + dx, kCentreY + dy);
}

// Half-plane triangles: pixel centres (x + 0.5) / 8 and (y + 0.5) / 16 never fall on the diagonal.
void draw_triangle(Cell& cell, bool lower, bool right) {
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int u = 4 * x + 2;      // 32 * horizontal position
            const int v = 2 * y + 1;      // 32 * vertical position
            const bool below_anti = u + v > 32;   // beyond the diagonal from top right to bottom left
            const bool below_main = v > u;        // beyond the diagonal from top left to bottom right
            const bool lit = lower ? (right ? below_anti : below_main) : (right ? !below_main : !below_anti);
            if (lit) cell.set(x, y);
        }
    }
}

// `slash` is the finished cell of the font's '/', needed for the backslash alone. The range tests
// rely on the block elements having consecutive code points, and an empty result tells the caller
// that no rule exists for the character.
std::optional<Cell> draw_graphic(char32_t c, const std::vector<uint8_t>& slash) {
    Cell cell;
    if (c >= U'▁' && c <= U'█') {
        const int eighths = static_cast<int>(c - U'▁') + 1;
        for (int y = kCellHeight - 2 * eighths; y < kCellHeight; ++y) cell.hline(y, 0, 7);
    } else if (c >= U'▉' && c <= U'▏') {
        // This series shrinks as the code point grows: its first character covers 7 columns and
        // its seventh covers 1.
        const int columns = 8 - (static_cast<int>(c - U'▉') + 1);
        for (int x = 0; x < columns; ++x) cell.vline(x, 0, kCellHeight - 1);
    } else if (c == U'▔') {
        cell.hline(0, 0, 7);
        cell.hline(1, 0, 7);
    } else if (c == U'▕') {
        cell.vline(7, 0, kCellHeight - 1);
    } else if (auto arms = box_arms(c)) {
        draw_box(cell, *arms);
    } else if (c == U'╭') {
        draw_arc(cell, 1, 1);
    } else if (c == U'╮') {
        draw_arc(cell, -1, 1);
    } else if (c == U'╰') {
        draw_arc(cell, 1, -1);
    } else if (c == U'╯') {
        draw_arc(cell, -1, -1);
    } else if (c == U'◢') {
        draw_triangle(cell, true, true);
    } else if (c == U'◣') {
        draw_triangle(cell, true, false);
    } else if (c == U'◥') {
        draw_triangle(cell, false, true);
    } else if (c == U'◤') {
        draw_triangle(cell, false, false);
    } else if (c == U'♠') {
        cell.picture(3, {"...#....", "..###...", ".#####..", "#######.", "#######.", "#######.", ".##.##..",
                         "...#....", "..###..."});
    } else if (c == U'♥') {
        cell.picture(4, {".##.##..", "#######.", "#######.", "#######.", ".#####..", "..###...", "...#...."});
    } else if (c == U'♦') {
        cell.picture(4, {"...#....", "..###...", ".#####..", "#######.", ".#####..", "..###...", "...#...."});
    } else if (c == U'♣') {
        cell.picture(3, {"...#....", "..###...", "..###...", "##.#.##.", "#######.", "##.#.##.", "...#....",
                         "..###..."});
    } else if (c == U'●') {
        cell.picture(4, {"..###...", ".#####..", "#######.", "#######.", "#######.", ".#####..", "..###..."});
    } else if (c == U'○') {
        cell.picture(4, {"..###...", ".#...#..", "#.....#.", "#.....#.", "#.....#.", ".#...#..", "..###..."});
    } else if (c == U'╱' || c == U'╲' || c == U'╳') {
        for (int y = 0; y < kCellHeight; ++y) {
            // Two lines per column take a stroke across 8 columns in 16 lines. The conditions
            // exclude the opposite diagonal, so the cross passes both and gets both strokes.
            if (c != U'╲') cell.set(7 - y / 2, y);
            if (c != U'╱') cell.set(y / 2, y);
        }
    } else if (c == U'\\') {
        // The font's own slash, mirrored, then moved left when that leaves the first column empty.
        uint8_t any = 0;
        std::array<uint8_t, kCellHeight> mirrored{};
        for (std::size_t y = 0; y < mirrored.size() && y < slash.size(); ++y) {
            uint8_t m = 0;
            for (int b = 0; b < 8; ++b) {
                // Bit b moves to bit 7 - b, which swaps left and right: 0x02 becomes 0x40.
                if (slash[y] & (1u << b)) m = static_cast<uint8_t>(m | (0x80u >> b));
            }
            mirrored[y] = m;
            any = static_cast<uint8_t>(any | m);
        }
        // `any` collects the columns used on any line. The shift happens only when column 0 is
        // empty throughout, so moving left by one loses no pixel.
        const int shift = (any & 0x80u) ? 0 : 1;
        for (int y = 0; y < kCellHeight; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (mirrored[static_cast<std::size_t>(y)] & (0x80u >> x)) cell.set(x - shift, y);
            }
        }
    } else {
        return std::nullopt;
    }
    return cell;
}

// Besides choosing the codes, this keeps the copy in run() within the single-byte table, since a
// font may hold codes above 0xFF.
bool taken_from_ank_font(uint32_t code) {
    return (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF);
}

int run(const std::string& ank_path, const std::string& kanji_path, const std::string& out_path) {
    // Both fonts are read before either result is tested, so one run reports both files if neither
    // opens.
    const std::optional<BdfFont> ank_font = read_bdf(ank_path);
    const std::optional<BdfFont> kanji_font = read_bdf(kanji_path);
    if (!ank_font || !kanji_font) return 1;

    std::vector<uint8_t> rom(kRomBytes, 0);
    int ank_count = 0;
    for (const auto& [code, glyph] : ank_font->glyphs) {
        if (!taken_from_ank_font(code)) continue;
        const std::vector<uint8_t> cell = render(*ank_font, glyph, 1);
        std::copy(cell.begin(), cell.end(), rom.begin() + static_cast<std::ptrdiff_t>(kAnkOffset + code * kAnkPatternBytes));
        ++ank_count;
    }
    // One letter and one katakana stand for the whole set: a font in another encoding, such as
    // plain ASCII, has no glyph at 0xB1 and is refused here.
    if (!ank_font->glyphs.contains('A') || !ank_font->glyphs.contains(0xB1)) {
        std::fprintf(stderr, "bdf2rom: %s lacks the letters or the katakana of JIS X 0201\n", ank_path.c_str());
        return 1;
    }

    // Read back from the image, so it has to follow the single-byte loop. A font without '/' gives
    // an all-zero cell, and a backslash drawn from it would be blank and be reported below.
    const std::vector<uint8_t> slash(rom.begin() + static_cast<std::ptrdiff_t>(kAnkOffset + '/' * kAnkPatternBytes),
                                     rom.begin() + static_cast<std::ptrdiff_t>(kAnkOffset + ('/' + 1) * kAnkPatternBytes));
    for (const pc98::font::AnkGraphic& g : pc98::font::kAnkGraphics) {
        const std::optional<Cell> cell = draw_graphic(g.unicode, slash);
        if (!cell || cell->blank()) {
            std::fprintf(stderr, "bdf2rom: no drawing for graphic code 0x%02X\n", g.code);
            return 1;
        }
        std::copy(cell->lines().begin(), cell->lines().end(),
                  rom.begin() + static_cast<std::ptrdiff_t>(kAnkOffset + g.code * kAnkPatternBytes));
    }

    int kanji_count = 0;
    for (const auto& [code, glyph] : kanji_font->glyphs) {
        const uint32_t first = code >> 8, second = code & 0xFFu;
        // Both bytes must lie in 0x21-0x7E, the 94 positions of a JIS row or column. This also
        // keeps the subtractions in the index from wrapping below zero.
        if (code > 0xFFFF || first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) continue;
        // Rows are packed without gaps: code 0x2121 has index 0, 0x2122 has index 1, and 0x2221
        // starts the next row at kJisRowCount.
        const std::size_t index = (first - 0x21) * kJisRowCount + (second - 0x21);
        const std::vector<uint8_t> cell = render(*kanji_font, glyph, 2);
        std::copy(cell.begin(), cell.end(), rom.begin() + static_cast<std::ptrdiff_t>(kKanjiOffset + index * kKanjiPatternBytes));
        ++kanji_count;
    }
    if (kanji_count == 0) {
        std::fprintf(stderr, "bdf2rom: %s has no JIS X 0208 glyphs\n", kanji_path.c_str());
        return 1;
    }

    if (const auto error = output::write_file(out_path, rom)) {
        std::fprintf(stderr, "bdf2rom: %s\n", error->c_str());
        return 1;
    }
    std::printf("bdf2rom: %d single-byte and %d two-byte glyphs, %zu bytes\n", ank_count, kanji_count, rom.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ank, kanji, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (flag == "--ank") ank = argv[i + 1];
        else if (flag == "--kanji") kanji = argv[i + 1];
        else if (flag == "-o") out = argv[i + 1];
    }
    // Flags come in pairs with their values, so a complete command line has an odd argc counting
    // the program name. An even one means a word was left without its partner. Unknown flags are
    // skipped along with their value.
    if (ank.empty() || kanji.empty() || out.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: bdf2rom --ank FONT8x16.bdf --kanji FONT16x16.bdf -o OUT.rom\n");
        return 2;
    }
    return run(ank, kanji, out);
}
