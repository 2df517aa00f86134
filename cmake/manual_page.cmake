# Writes the manual page: scdoc's roff, dated by SOURCE_DATE_EPOCH (read from EPOCH_FILE),
# with the empty paragraphs scdoc leaves (after a heading, before a heading or another
# paragraph, at the end of an indented block) taken out and the title in capitals, as
# mandoc -T lint asks, and no hyphenation; then the page compressed with gzip -9n (no name,
# no time) beside it.
# Run as: cmake -DSCDOC=<scdoc> -DIN=<page.scd> -DEPOCH_FILE=<file> -DOUT=<page> -P manual_page.cmake
file(READ "${EPOCH_FILE}" epoch)
string(STRIP "${epoch}" epoch)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} ${SCDOC}
  INPUT_FILE "${IN}" OUTPUT_VARIABLE roff RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "scdoc failed on ${IN}")
endif()

# A paragraph closing an indented block opens the text after it instead.
string(REGEX REPLACE "\n\\.P\n\\.RE\n" "\n.RE\n.P\n" roff "${roff}")
# A paragraph with nothing in it, or straight after the title or a heading, is dropped.
set(before "")
while(NOT roff STREQUAL before)
  set(before "${roff}")
  string(REGEX REPLACE "\n\\.P\n(\\.(SH|SS|P|TH)( [^\n]*)?\n)" "\n\\1" roff "${roff}")
  string(REGEX REPLACE "\n\\.P\n$" "\n" roff "${roff}")
  string(REGEX REPLACE "(\n\\.(SH|SS|TH) [^\n]*\n)\\.P\n" "\\1" roff "${roff}")
endwhile()
string(REGEX MATCH "\n\\.TH \"[^\"]*\"" title "${roff}")
string(TOUPPER "${title}" upper)
string(REPLACE "${title}" "${upper}" roff "${roff}")
# groff's .TH turns hyphenation back on, which breaks paths and options at a line's end
# ("~/.lo-cal"); scdoc's .nh is said again after it.
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" roff "${roff}")

file(WRITE "${OUT}.tmp" "${roff}")
file(RENAME "${OUT}.tmp" "${OUT}")
execute_process(COMMAND gzip -9n -c "${OUT}" OUTPUT_FILE "${OUT}.gz.tmp" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${OUT}")
endif()
file(RENAME "${OUT}.gz.tmp" "${OUT}.gz")
