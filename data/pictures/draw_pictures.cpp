// draw_pictures: draws one of the game's pictures into a PNG and writes its palette beside it,
// ready for piccvt. Usage: draw_pictures NAME OUT.png OUT.pal   |   draw_pictures --list   |   draw_pictures --view SCALE NAME OUT.png
#include <cstdio>
#include <exception>
#include <string>

#include "piccvt/image.h"
#include "pictures.h"

namespace {

// The PNG is written before the palette file is opened, so when the palette cannot be opened the
// function returns 1 with the PNG already on disk. The result is used directly as the exit code of
// main.
int write(const art::PictureSource& source, const std::string& png, const std::string& pal) {
    const art::Canvas canvas = source.draw();
    piccvt::RgbaImage image;
    image.width = canvas.width();
    image.height = canvas.height();
    image.pixels.reserve(canvas.pixels().size());
    for (std::uint8_t index : canvas.pixels()) {
        piccvt::Rgba c = piccvt::grb_to_rgba(canvas.palette()[index]);
        // Only the alpha changes; the pixel keeps the red, green and blue of palette entry 0.
        if (source.transparent && index == 0) c.a = 0;
        image.pixels.push_back(c);
    }
    piccvt::write_png(png, image);
    std::FILE* f = std::fopen(pal.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", pal.c_str());
        return 1;
    }
    // One entry a line in index order, as three hex digits with leading zeros: 0x0F0 is written as
    // "0F0".
    for (std::uint16_t word : canvas.palette()) std::fprintf(f, "%03X\n", word);
    std::fclose(f);
    return 0;
}

// Reports an unknown name itself, so callers only have to turn the null pointer into exit code 1.
const art::PictureSource* find_picture(const std::string& name) {
    for (const auto& p : art::all_pictures())
        if (p.name == name) return &p;
    std::fprintf(stderr, "draw_pictures: no picture named %s\n", name.c_str());
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 2 && std::string(argv[1]) == "--list") {
            for (const auto& p : art::all_pictures()) std::printf("%s%s\n", p.name.c_str(), p.transparent ? " transparent" : "");
            return 0;
        }
        if (argc == 5 && std::string(argv[1]) == "--view") {
            // A preview for people: the picture enlarged, colour 0 shown as dark grey checks.
            const int scale = std::stoi(argv[2]);
            const art::PictureSource* p = find_picture(argv[3]);
            if (p == nullptr) return 1;
            const art::Canvas canvas = p->draw();
            piccvt::RgbaImage image;
            image.width = canvas.width() * scale;
            image.height = canvas.height() * scale;
            image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    // Integer division spreads one canvas pixel over a square block: at scale 3,
                    // output columns 3 to 5 all read canvas column 1.
                    const int index = canvas.get(x / scale, y / scale);
                    piccvt::Rgba c = piccvt::grb_to_rgba(canvas.palette()[static_cast<std::size_t>(index)]);
                    // The checks are 8 output pixels wide whatever the scale, so they do not grow
                    // with the picture.
                    if (p->transparent && index == 0) c = ((x / 8 + y / 8) % 2) ? piccvt::Rgba{40, 40, 60, 255} : piccvt::Rgba{60, 60, 80, 255};
                    image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] = c;
                }
            piccvt::write_png(argv[4], image);
            return 0;
        }
        if (argc != 4) {
            std::fputs("usage: draw_pictures NAME OUT.png OUT.pal | draw_pictures --list | draw_pictures --view SCALE NAME OUT.png\n",
                       stderr);
            return 2;
        }
        const art::PictureSource* p = find_picture(argv[1]);
        return p == nullptr ? 1 : write(*p, argv[2], argv[3]);
    } catch (const std::exception& e) {
        // argv[1] exists whenever this is reached, because a run without arguments ends at the
        // usage text before anything here throws. In a preview it is "--view", so a SCALE that
        // std::stoi rejects is reported under that word and not under the picture's name.
        std::fprintf(stderr, "draw_pictures: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
