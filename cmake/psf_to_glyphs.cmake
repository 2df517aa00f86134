# Turns the first 256 glyphs of a gzipped PSF1 font of 8x16 characters into a C++ list of
# 4096 bytes (16 rows a glyph, top row first, bit 7 the leftmost pixel).
# Run as: cmake -DFONT=<file.psf.gz> -DOUT=<file.inc> -P psf_to_glyphs.cmake
include(${CMAKE_CURRENT_LIST_DIR}/psf_font.cmake)
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
kavron_read_psf_glyphs("${FONT}" glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${glyphs}")
file(WRITE "${OUT}.tmp" "// Made at build time from ${FONT}; not to be edited.\n${bytes}")
file(RENAME "${OUT}.tmp" "${OUT}")
