# Draws glyphs of the VGA font side by side as an SVG picture, one pixel a unit square:
# a row of 8x16 cells on a background, each glyph in its colour. Pixel rectangles only, so
# the picture turned into PNG at a whole multiple of its size stays sharp.
# Run as: cmake -DFONT=<file.psf.gz> -DGLYPHS=<code,...> -DCOLOURS=<rrggbb,...>
#               -DBACKGROUND=<rrggbb> -DOUT=<file.svg> -P glyph_icon.cmake
# (codes are code page 437 numbers, e.g. GLYPHS=75,95 for "K_").
include(${CMAKE_CURRENT_LIST_DIR}/psf_font.cmake)
string(REPLACE "," ";" codes "${GLYPHS}")
string(REPLACE "," ";" colours "${COLOURS}")
list(LENGTH codes cells)
list(LENGTH colours colour_count)
if(cells EQUAL 0 OR NOT cells EQUAL colour_count)
  message(FATAL_ERROR "glyph_icon: GLYPHS and COLOURS need one entry each per cell")
endif()
kavron_read_psf_glyphs("${FONT}" glyphs)

math(EXPR width "${cells} * 8")
set(rects "")
math(EXPR last_cell "${cells} - 1")
foreach(cell RANGE ${last_cell})
  list(GET codes ${cell} code)
  list(GET colours ${cell} colour)
  set(cell_rects "")
  foreach(y RANGE 15)
    math(EXPR offset "(${code} * 16 + ${y}) * 2")
    string(SUBSTRING "${glyphs}" ${offset} 2 row)
    math(EXPR bits "0x${row}")
    # Each run of lit pixels in the row is one rectangle.
    set(run_start -1)
    foreach(x RANGE 8)
      set(lit 0)
      if(x LESS 8)
        math(EXPR lit "(${bits} >> (7 - ${x})) & 1")
      endif()
      if(lit AND run_start LESS 0)
        set(run_start ${x})
      elseif(NOT lit AND run_start GREATER_EQUAL 0)
        math(EXPR left "${cell} * 8 + ${run_start}")
        math(EXPR length "${x} - ${run_start}")
        string(APPEND cell_rects "<rect x=\"${left}\" y=\"${y}\" width=\"${length}\" height=\"1\"/>")
        set(run_start -1)
      endif()
    endforeach()
  endforeach()
  if(cell_rects)
    string(APPEND rects "<g fill=\"#${colour}\">${cell_rects}</g>\n")
  endif()
endforeach()

get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(WRITE "${OUT}.tmp" "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${width}\" height=\"16\" \
viewBox=\"0 0 ${width} 16\" shape-rendering=\"crispEdges\">\n\
<rect width=\"${width}\" height=\"16\" fill=\"#${BACKGROUND}\"/>\n${rects}</svg>\n")
file(RENAME "${OUT}.tmp" "${OUT}")
