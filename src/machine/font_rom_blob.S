/* The character generator image written by bdf2rom; its folder is on the include path. */
    .section .rodata
    .balign 16
    .globl pc98_font_rom_image
    .type pc98_font_rom_image, @object
pc98_font_rom_image:
    .incbin "font.rom"
pc98_font_rom_image_end:
    .size pc98_font_rom_image, pc98_font_rom_image_end - pc98_font_rom_image

    .balign 4
    .globl pc98_font_rom_size
    .type pc98_font_rom_size, @object
pc98_font_rom_size:
    .long pc98_font_rom_image_end - pc98_font_rom_image
    .size pc98_font_rom_size, 4

    .section .note.GNU-stack, "", @progbits
