# The character generator ROM: the Shinonome bitmap fonts (Debian package xfonts-shinonome) are
# unpacked and converted to BDF with pcf2bdf, then bdf2rom (tools/) writes the flat image, which
# font_rom_source.cmake turns into a C++ array. Defines pc98_font_rom and pc98_text_codec; include()d by the machine's
# CMakeLists, or by a test folder before that exists.

include_guard(GLOBAL)

set(PC98_FONT_DIR /usr/share/fonts/X11/misc CACHE PATH "Folder holding the Shinonome .pcf.gz fonts")
find_program(PCF2BDF_EXECUTABLE pcf2bdf REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

set(_font_gen_dir ${PROJECT_BINARY_DIR}/generated/font)
file(MAKE_DIRECTORY ${_font_gen_dir})

set(_font_bdfs)
foreach(_font shnm8x16r shnmk16)
  set(_pcf_gz ${PC98_FONT_DIR}/${_font}.pcf.gz)
  if(NOT EXISTS ${_pcf_gz})
    message(FATAL_ERROR "${_pcf_gz} not found: install xfonts-shinonome (scripts/deps)")
  endif()
  add_custom_command(
    OUTPUT ${_font_gen_dir}/${_font}.bdf
    COMMAND sh -c "'${GZIP_EXECUTABLE}' -dc '${_pcf_gz}' > '${_font_gen_dir}/${_font}.pcf'"
    COMMAND ${PCF2BDF_EXECUTABLE} -o ${_font_gen_dir}/${_font}.bdf ${_font_gen_dir}/${_font}.pcf
    DEPENDS ${_pcf_gz}
    COMMENT "Converting ${_font}.pcf.gz to BDF"
    VERBATIM)
  list(APPEND _font_bdfs ${_font_gen_dir}/${_font}.bdf)
endforeach()

# shnm8x16r is encoded in JIS X 0201, so it holds the katakana as well as the letters.
add_custom_command(
  OUTPUT ${_font_gen_dir}/font.rom
  COMMAND bdf2rom --ank ${_font_gen_dir}/shnm8x16r.bdf --kanji ${_font_gen_dir}/shnmk16.bdf
          -o ${_font_gen_dir}/font.rom
  DEPENDS bdf2rom ${_font_bdfs}
  COMMENT "Building the font ROM image"
  VERBATIM)
add_custom_command(
  OUTPUT ${_font_gen_dir}/font_rom_image.cpp
  COMMAND ${CMAKE_COMMAND} -DIN=${_font_gen_dir}/font.rom -DOUT=${_font_gen_dir}/font_rom_image.cpp
          -P ${CMAKE_CURRENT_LIST_DIR}/font_rom_source.cmake
  DEPENDS ${_font_gen_dir}/font.rom ${CMAKE_CURRENT_LIST_DIR}/font_rom_source.cmake
  COMMENT "Writing the font ROM image as C++"
  VERBATIM)

add_library(pc98_font_rom STATIC
  ${CMAKE_CURRENT_LIST_DIR}/font_rom.cpp
  ${_font_gen_dir}/font_rom_image.cpp)
target_link_libraries(pc98_font_rom PUBLIC project_options)

add_library(pc98_text_codec STATIC ${CMAKE_CURRENT_LIST_DIR}/cp932.cpp)
target_link_libraries(pc98_text_codec PUBLIC project_options)
