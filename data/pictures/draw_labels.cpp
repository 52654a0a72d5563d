// draw_labels: writes font-ROM text over a rendered picture, in exact palette colours, so that the
// quantiser keeps every glyph pixel as drawn.
// Usage: draw_labels --palette 0|7|9|FILE [--transparent] [--colours N] IN.png LABELS OUT.png
// with the palette and options piccvt encodes the picture with: a label's colours must be entries
// the picture may use, or the quantiser would dither the glyphs.
//
// LABELS holds one label a line ('#' starts a comment):
//     X Y COLOUR [centre] [bold] [scale=N] [border=COLOUR] | TEXT
// X,Y is the top-left pixel of the text (with `centre`, X is its middle); COLOUR and border are
// hex 0GRB words of the picture's palette; `bold` draws the text again one pixel to the right;
// `border` draws a one-pixel ring around every glyph pixel first. TEXT is UTF-8, everything
// after "| ", shown through the font ROM: 8x16 single-byte and 16x16 two-byte characters. The
// text must lie inside the picture (its border may run off the edge).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cp932.h"
#include "machine/font_rom.h"
#include "piccvt/convert.h"
#include "piccvt/image.h"
#include "picture/picture_file.h"

namespace {

struct Glyph {
    int width = 8;                 // 8 or 16
    const std::uint8_t* rows = nullptr;
    int stride = 1;                // bytes per pixel line
    bool bit(int gx, int gy) const { return (rows[gy * stride + gx / 8] & (0x80 >> (gx % 8))) != 0; }
};

std::vector<Glyph> glyphs(std::string_view utf8) {
    const auto sjis = pc98::utf8_to_cp932(utf8);
    if (!sjis) throw std::runtime_error("text not representable in CP932: " + std::string(utf8));
    std::vector<Glyph> out;
    const std::string& s = *sjis;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < s.size()) {
            const auto jis = pc98::sjis_pair_to_jis(static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(s[i + 1])));
            ++i;
            if (pc98::font::is_half_width(jis)) {
                out.push_back({8, pc98::font::half_width(jis).data(), 1});
            } else {
                const auto pattern = pc98::font::kanji(jis);
                const bool blank = std::all_of(pattern.begin(), pattern.end(), [](std::uint8_t v) { return v == 0; });
                // The ideographic space is meant to be blank; any other empty pattern is a
                // character the font lacks, which would vanish from the picture.
                if (blank && jis != 0x2121) throw std::runtime_error("the font has no glyph for a character of: " + std::string(utf8));
                out.push_back({16, pattern.data(), 2});
            }
        } else {
            out.push_back({8, pc98::font::ank(b).data(), 1});
        }
    }
    return out;
}

struct Label {
    int x = 0, y = 0;
    std::uint16_t colour = 0;
    std::optional<std::uint16_t> border;
    int scale = 1;
    bool centre = false, bold = false;
    std::string text;
};

std::uint16_t parse_colour(const std::string& word) {
    if (word.size() != 3 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::runtime_error("bad colour " + word + " (hex 0GRB, 3 digits)");
    return static_cast<std::uint16_t>(std::stoul(word, nullptr, 16));
}

int parse_number(const std::string& word) {
    std::size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != word.size()) throw std::runtime_error("bad number " + word);
    return v;
}

Label parse_label(const std::string& line) {
    const auto bar = line.find("| ");
    if (bar == std::string::npos) throw std::runtime_error("no \"| \" before the text");
    Label l;
    l.text = line.substr(bar + 2);
    // A carriage return of a file saved with DOS line ends would be drawn as a glyph.
    if (std::any_of(l.text.begin(), l.text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        throw std::runtime_error("a control character in the text");
    std::istringstream fields(line.substr(0, bar));
    std::string x, y, colour;
    if (!(fields >> x >> y >> colour)) throw std::runtime_error("needs X Y COLOUR before \"| \"");
    l.x = parse_number(x);
    l.y = parse_number(y);
    l.colour = parse_colour(colour);
    for (std::string word; fields >> word;) {
        if (word == "centre") {
            l.centre = true;
        } else if (word == "bold") {
            l.bold = true;
        } else if (word.starts_with("scale=")) {
            l.scale = parse_number(word.substr(6));
            if (l.scale < 1 || l.scale > 4) throw std::runtime_error("scale must be 1-4");
        } else if (word.starts_with("border=")) {
            l.border = parse_colour(word.substr(7));
        } else {
            throw std::runtime_error("unknown option " + word);
        }
    }
    return l;
}

void draw_text(piccvt::RgbaImage& image, const std::vector<Glyph>& text, int x, int y, int scale, std::uint16_t colour) {
    const piccvt::Rgba c = piccvt::grb_to_rgba(colour);
    for (const Glyph& g : text) {
        for (int gy = 0; gy < 16 * scale; ++gy)
            for (int gx = 0; gx < g.width * scale; ++gx) {
                const int px = x + gx, py = y + gy;
                if (px < 0 || py < 0 || px >= image.width || py >= image.height || !g.bit(gx / scale, gy / scale)) continue;
                image.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(px)] = c;
            }
        x += g.width * scale;
    }
}

// The colours a picture may use: those the quantiser keeps as they are.
struct Colours {
    picture::Palette palette{};
    std::size_t first = 0, end = picture::kPaletteEntries;
    void check(std::uint16_t colour) const {
        for (std::size_t i = first; i < end; ++i)
            if (palette[i] == colour) return;
        char word[8];
        std::snprintf(word, sizeof word, "%03X", colour);
        throw std::runtime_error("colour " + std::string(word) + " is not one of the picture's palette entries " +
                                 std::to_string(first) + "-" + std::to_string(end - 1));
    }
};

void draw(piccvt::RgbaImage& image, const Label& l, const Colours& colours) {
    colours.check(l.colour);
    if (l.border) colours.check(*l.border);
    const std::vector<Glyph> text = glyphs(l.text);
    int width = 0;
    for (const Glyph& g : text) width += g.width * l.scale;
    const int x = l.centre ? l.x - width / 2 : l.x;
    const int right = x + width + (l.bold ? 1 : 0), bottom = l.y + 16 * l.scale;
    if (x < 0 || l.y < 0 || right > image.width || bottom > image.height)
        throw std::runtime_error("the text covers " + std::to_string(x) + "," + std::to_string(l.y) + " to " +
                                 std::to_string(right - 1) + "," + std::to_string(bottom - 1) + ", outside the " +
                                 std::to_string(image.width) + "x" + std::to_string(image.height) + " picture");
    if (l.border)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0) draw_text(image, text, x + dx, l.y + dy, l.scale, *l.border);
    draw_text(image, text, x, l.y, l.scale, l.colour);
    if (l.bold) draw_text(image, text, x + 1, l.y, l.scale, l.colour);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> files;
    std::string palette;
    Colours colours;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const bool has_value = i + 1 < args.size();
            if (args[i] == "--palette" && has_value) {
                palette = args[++i];
            } else if (args[i] == "--colours" && has_value) {
                colours.end = static_cast<std::size_t>(parse_number(args[++i]));
                if (colours.end < 2 || colours.end > picture::kPaletteEntries) throw std::runtime_error("--colours takes 2-16");
            } else if (args[i] == "--transparent") {
                colours.first = 1;
            } else if (args[i].starts_with("--")) {
                throw std::runtime_error("unknown option " + args[i]);
            } else {
                files.push_back(args[i]);
            }
        }
        if (palette.empty() || files.size() != 3) throw std::runtime_error("a palette and three files");
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "draw_labels: %s\nusage: draw_labels --palette 0|7|9|FILE [--transparent] [--colours N] "
                     "IN.png LABELS OUT.png\n",
                     e.what());
        return 2;
    }
    const std::string& labels = files[1];
    try {
        colours.palette = piccvt::load_palette(palette);
        piccvt::RgbaImage image = piccvt::read_png(files[0]);
        std::ifstream in(labels);
        if (!in) throw std::runtime_error(labels + ": cannot open");
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const auto start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#') continue;
            try {
                draw(image, parse_label(line), colours);
            } catch (const std::exception& e) {
                throw std::runtime_error(labels + ":" + std::to_string(number) + ": " + e.what());
            }
        }
        if (in.bad()) throw std::runtime_error(labels + ": cannot read");
        piccvt::write_png(files[2], image);
        return 0;
    } catch (const std::exception& e) {
        // read_png, write_png and load_palette name their own files.
        std::fprintf(stderr, "draw_labels: %s\n", e.what());
        return 1;
    }
}
