// libFuzzer target: any bytes through the picture converter's readers, as `piccvt decode` and
// `piccvt encode` meet them: a picture file in both storages, and a PNG file. Each either gives
// an image of the size it claims or throws; a decoded picture a whole number of bytes wide
// encodes back to the same image.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>

#include "piccvt/convert.h"
#include "piccvt/image.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void decode(std::span<const std::uint8_t> file, piccvt::Storage storage) {
    piccvt::IndexedImage image;
    try {
        image = piccvt::decode_picture_file(file, storage);
    } catch (const std::exception&) {
        return;
    }
    check(image.width > 0 && image.height > 0 &&
          image.indices.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    if (image.width % 8 != 0) return;  // the encoder pads such a picture to whole bytes
    const auto again = piccvt::decode_picture_file(piccvt::encode_picture_file(image, storage), storage);
    check(again.indices == image.indices);
    // A header's palette words may carry bits above the 12 of a colour; only those 12 are kept.
    for (std::size_t i = 0; i < image.palette.size(); ++i) check(again.palette[i] == (image.palette[i] & 0x0FFF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    decode(file, piccvt::Storage::Lzss);
    decode(file, piccvt::Storage::Plain);

    try {
        const piccvt::RgbaImage image = piccvt::read_png(file, "fuzz.png");
        check(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    } catch (const std::exception&) {
    }
    return 0;
}
