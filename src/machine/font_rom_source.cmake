# cmake -DIN=font.rom -DOUT=font_rom_image.cpp -P font_rom_source.cmake
# Writes the character generator image as the C++ array behind pc98::font::rom_image().
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
# Sixteen bytes a line.
string(REGEX REPLACE "((0x..,){16})" "\\1\n" body "${body}")
file(WRITE ${OUT}
"// Written by font_rom_source.cmake from the image bdf2rom built; not to be edited.
#include \"machine/font_rom.h\"

namespace pc98::font {
namespace {

constexpr uint8_t kImage[${bytes}] = {
${body}};
static_assert(sizeof kImage == kRomBytes, \"the font image does not have the ROM's layout\");

}  // namespace

std::span<const uint8_t> rom_image() { return kImage; }

}  // namespace pc98::font
")
